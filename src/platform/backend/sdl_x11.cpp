// Kept apart from the SDL backend's other files: the X11 headers define
// names (None, Status, Window...) that must not meet the window stand-ins.
#include "sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool g_xError = false;
int noteError(Display *, XErrorEvent *) {
  g_xError = true;
  return 0;
}

// The window named by property `check` of window w, or 0.
Window checkWindowOf(Display *d, Window w, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    named = *reinterpret_cast<Window *>(data);
  if (data) XFree(data);
  return named;
}

}  // namespace

// An EWMH window manager names a check window on the root window, and the
// check window names itself; a window manager that has gone leaves the
// root's property naming a window that no longer exists (an X error,
// caught here rather than by the default handler, which would end the
// program).
bool sdlWindowManagerRunning(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display *d = info.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Window named = checkWindowOf(d, DefaultRootWindow(d), check);
  if (!named) return false;
  XSync(d, False);
  g_xError = false;
  XErrorHandler previous = XSetErrorHandler(noteError);
  Window self = checkWindowOf(d, named, check);
  XSync(d, False);
  XSetErrorHandler(previous);
  return !g_xError && self == named;
}

bool sdlWindowServerSize(SDL_Window *window, int *width, int *height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Window root;
  int x, y;
  unsigned w, h, border, depth;
  XErrorHandler previous = XSetErrorHandler(noteError);
  const Status got = XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth);
  XSetErrorHandler(previous);
  if (!got) return false;
  *width = int(w);
  *height = int(h);
  return true;
}

bool x11DisplayOpens() {
  Display *d = XOpenDisplay(nullptr);
  if (d) XCloseDisplay(d);
  return d != nullptr;
}
