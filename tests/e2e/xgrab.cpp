// xgrab SECONDS: holds the X server for SECONDS, as a screen locker or a
// window manager moving a window may: meanwhile the server carries out no
// other client's requests, and a client waiting on a reply waits.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 2 || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: xgrab SECONDS\n");
    return 2;
  }
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xgrab: cannot open the display\n");
    return 2;
  }
  XGrabServer(d);
  XSync(d, False);
  std::puts("held");
  std::fflush(stdout);
  sleep(unsigned(std::atoi(argv[1])));
  XUngrabServer(d);
  XCloseDisplay(d);
  return 0;
}
