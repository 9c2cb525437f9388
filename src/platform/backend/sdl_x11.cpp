// Kept apart from sdl.cpp: the X11 headers define names (None, Status,
// Window...) that must not meet the window stand-ins.
#include "sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// An EWMH window manager names its check window on the root window.
bool sdlWindowManagerRunning(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display *d = info.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  int status = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                  &count, &after, &data);
  bool found = status == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}
