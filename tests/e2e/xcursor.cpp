// xcursor: says whether the pointer shows as it is now, at its place on the
// X screen: "shown" when its cursor image has a visible pixel, "hidden"
// when it is blank (a program holding the pointer hides it so).
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xcursor: cannot open the display\n");
    return 2;
  }
  int event, error;
  XFixesCursorImage *c = XFixesQueryExtension(d, &event, &error) ? XFixesGetCursorImage(d) : nullptr;
  if (!c) {
    std::fprintf(stderr, "xcursor: no cursor image from the server\n");
    return 2;
  }
  bool shown = false;
  for (int i = 0; i < c->width * c->height && !shown; i++) shown = (c->pixels[i] >> 24) != 0;
  std::puts(shown ? "shown" : "hidden");
  XFree(c);
  XCloseDisplay(d);
  return 0;
}
