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

// Without a window manager any client can resize our window at any moment,
// and the software GL that presents the picture reads the window's size
// from the server during the frame and makes and sends a picture that
// large: at 32767 x 32767 that overflows. x11HoldServer grabs the server
// when no window manager runs, so that no other client's request is carried
// out until x11ReleaseServer: a size read in between (sdlWindowServerSize)
// is the size the frame is presented at. With a window manager the
// window's maximum size holds it, and nothing is grabbed (a grab would
// stall a compositor every frame).
void x11HoldServer(SDL_Window *window);
void x11ReleaseServer();

// Whether the X server DISPLAY names accepts a connection.
bool x11DisplayOpens();

// Another client (xdotool windowclose, a task manager) may destroy one of
// our windows under us. After x11Watch, X errors about windows that are
// gone are ignored instead of ending the program, and SDL passes the X
// events on (SDL_SYSWMEVENT).
void x11Watch(SDL_Window *window);
// Whether msg (an SDL_SYSWMEVENT's) tells that window was destroyed.
bool x11WindowDestroyed(const SDL_SysWMmsg *msg, SDL_Window *window);
// To be called just before SDL_DestroyWindow. SDL hides a window before
// it destroys it and, when it takes the window as shown, waits for the
// server to tell that it has been unmapped. A window another client has
// destroyed is never unmapped again, and SDL can take it as shown all the
// same (under a window manager it re-reads the state of the window that
// is gone): for such a window the wait is ended before it begins.
void x11BeforeDestroy(SDL_Window *window);

// SDL's own modifier state can fall behind the key events it reports.
// When one of its windows gains the X focus (as the fullscreen change
// brings about) SDL reads the keyboard as it is at that moment; on a busy
// machine the keys may have moved on by then, so Alt can be let go in
// SDL's state while a Return pressed with it still waits in the queue, and
// that Return then comes without Alt. The X key event itself carries the
// modifiers the server saw when the key went down. x11NoteKeyEvent keeps
// them from each X key event SDL passes on (as an SDL_SYSWMEVENT, just
// before its own key event); x11KeyHadAlt(down) tells whether the key
// event SDL reports now was a press (down) or release with Alt held, and
// forgets it, so a key event SDL makes up itself, with no X event of its
// own, is judged by SDL's state alone.
void x11NoteKeyEvent(const SDL_SysWMmsg *msg);
bool x11KeyHadAlt(bool down);
// Whether the key event SDL reports now, a press (down) or a release, is
// of the key at Caps Lock's place, whatever symbol the keymap gives it
// (ctrl:nocaps makes it Ctrl, caps:escape Escape). To be asked before
// x11KeyHadAlt, which forgets the X event.
bool x11KeyAtCapsLock(bool down);
// Whether a key-down SDL makes up itself, with no X event of its own (as
// it does when one of its windows gains the focus while keys are down, or
// a window manager's grab ends), is the key at Caps Lock's place held
// down: the same scan code as the symbol the keymap gives that key, and
// that key down now. Such a key-down is no press.
bool x11MadeUpKeyAtCapsLock(SDL_Window *window, SDL_Scancode scancode);

// Caps Lock as it is now is put back when the program ends: the game asks
// for it to be pressed, and the lock belongs to the X server, shared by
// every program of the desktop.
void x11KeepCapsLock();
