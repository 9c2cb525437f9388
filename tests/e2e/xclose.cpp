// xclose NAME: asks the X window whose title is exactly NAME to close, as a
// window manager's close button does (a WM_DELETE_WINDOW client message).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

// Searches depth first, testing a window before its children, and returns the first match or 0. An
// untitled window is still searched, since the titled one may lie beneath it.
static Window find(Display *d, Window w, const char *name) {
  char *title = nullptr;
  if (XFetchName(d, w, &title) && title) {
    bool match = std::strcmp(title, name) == 0;
    XFree(title);
    if (match) return w;
  }
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n && !found; i++) found = find(d, kids[i], name);
    if (kids) XFree(kids);
  }
  return found;
}

// Exits with 0 once the request is sent, whether or not the window then closes, 1 when no title
// matches, and 2 for bad usage or no display.
int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xclose WINDOW-TITLE\n");
    return 2;
  }
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xclose: cannot open the display\n");
    return 2;
  }
  Window w = find(d, DefaultRootWindow(d), argv[1]);
  if (!w) {
    std::fprintf(stderr, "xclose: no window titled %s\n", argv[1]);
    return 1;
  }
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it selected.
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
