// What the SDL backend asks the X server directly.
#pragma once
#include <SDL.h>

// Whether a window manager runs on the window's display. True on anything
// but X11: a Wayland compositor always manages its windows.
bool sdlWindowManagerRunning(SDL_Window *window);

// The window's size as the X server has it now, which may be ahead of
// SDL's: another client may have resized it since SDL last read its
// events. False off X11, or when the server cannot tell.
bool sdlWindowServerSize(SDL_Window *window, int *width, int *height);

// Whether the X server DISPLAY names accepts a connection.
bool x11DisplayOpens();
