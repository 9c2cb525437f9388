// What the SDL backend asks the X server directly.
#pragma once
#include <SDL.h>

// Whether a window manager runs on the window's display. True on anything
// but X11: a Wayland compositor always manages its windows.
bool sdlWindowManagerRunning(SDL_Window *window);

// Whether the X server DISPLAY names accepts a connection.
bool x11DisplayOpens();
