// The SDL2 backend's start-up and what belongs to no one window: the video
// driver, the clock, the screen's usable area and message boxes. The
// windows and devices are in sdl_console.cpp, sdl_display.cpp,
// sdl_input.cpp and sdl_joystick.cpp.
#include <SDL.h>

#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "compat/backend.h"
#include "support/data_folders.h"
#include "support/keycodes.h"
#include "support/regular_file.h"
#include "backend/sdl_internal.h"
#include "backend/sdl_x11.h"
#include "backend/wayland_seat.h"

namespace {

const auto g_start = std::chrono::steady_clock::now();
// An icon file larger than this on a side is no icon of ours.
const unsigned kLargestIcon = 1024;

// SDL before 2.30 crashes in SDL_Init under a Wayland compositor that
// offers no seat (no keyboard, no pointer).
bool sdlNeedsSeat() {
  SDL_version v;
  SDL_GetVersion(&v);
  return SDL_VERSIONNUM(v.major, v.minor, v.patch) < SDL_VERSIONNUM(2, 30, 0);
}

// The video drivers to ask SDL for: only those the environment names and
// that answer, so that a missing one fails at once and in our words. What
// is wrong with each display that does not answer goes into *why.
std::string reachableDrivers(std::string *why) {
  std::string drivers, seatless;
  auto fault = [why](const std::string &text) { *why += (why->empty() ? "" : "; ") + text; };
  if (const char *wayland = SDL_getenv("WAYLAND_DISPLAY")) {
    std::string cause;
    const WaylandSeat seat = waylandSeat(&cause);
    if (seat == WaylandSeat::Unreachable) {
      fault(std::string("cannot reach the Wayland display ") + wayland + " (" + cause + ")");
    } else if (seat == WaylandSeat::None && sdlNeedsSeat()) {
      SDL_version v;
      SDL_GetVersion(&v);
      char text[160];
      std::snprintf(text, sizeof text, "the Wayland compositor offers no keyboard or pointer, which SDL %d.%d.%d "
                    "cannot start without", v.major, v.minor, v.patch);
      seatless = text;
      fault(seatless);
    } else {
      drivers = "wayland";
    }
  }
  if (const char *x = SDL_getenv("DISPLAY")) {
    if (!*x)
      fault("DISPLAY is set but empty");
    else if (x11DisplayOpens())
      drivers += drivers.empty() ? "x11" : ",x11";
    else
      fault(std::string("cannot open the X display ") + x);
  }
  if (!seatless.empty() && !drivers.empty()) std::fprintf(stderr, "skyvex: %s; using X11\n", seatless.c_str());
  return drivers;
}

// The program's icon, 64 x 64: as installed beside the program's own
// folder (bin/../share/...: a staged or moved installation), where this
// build installs it, or in the source tree for a program run from its
// build folder. Null when none can be read.
SDL_Surface *loadIcon() {
  const std::string self = programFolder();
  const std::string files[] = {self + "../share/icons/hicolor/64x64/apps/skyvex.png", SKYVEX_ICON_FILE,
                               self + "../data/icons/skyvex-64.png"};
  for (const std::string &name : files) {
    long long size = 0;
    FileProblem problem;
    FILE *file = OpenRegularFile(name.c_str(), &size, &problem);
    if (!file) continue;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    SDL_Surface *icon = nullptr;
    if (png_image_begin_read_from_stdio(&image, file) && image.width <= kLargestIcon && image.height <= kLargestIcon) {
      image.format = PNG_FORMAT_RGBA;
      icon = SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height), 32, SDL_PIXELFORMAT_RGBA32);
      if (icon && !png_image_finish_read(&image, nullptr, icon->pixels, icon->pitch, nullptr)) {
        SDL_FreeSurface(icon);
        icon = nullptr;
      }
    }
    png_image_free(&image);
    std::fclose(file);
    if (icon) return icon;
  }
  return nullptr;
}

// SDL turns SIGINT and SIGTERM into a quit event, and the program ends
// as when its window is closed once its loop next reads its events. A
// program held up elsewhere (in a call to an X server that another client
// holds) would not end at all: so the signal also sets an alarm, and the
// program still running kQuitGraceSeconds later, or signalled again, is
// ended by the signal itself.
const unsigned kQuitGraceSeconds = 3;
volatile sig_atomic_t g_quitSignal = 0;  // the first SIGINT or SIGTERM
struct sigaction g_sdlOnInt, g_sdlOnTerm;

void endBySignal(int) {
  std::signal(g_quitSignal, SIG_DFL);
  std::raise(g_quitSignal);
}

void onQuitSignal(int sig) {
  if (g_quitSignal) endBySignal(sig);
  g_quitSignal = sig;
  const struct sigaction &sdl = sig == SIGINT ? g_sdlOnInt : g_sdlOnTerm;
  sdl.sa_handler(sig);
  // SDL's handler puts itself back: ours goes before it again.
  struct sigaction ours = {};
  ours.sa_handler = onQuitSignal;
  sigaction(sig, &ours, nullptr);
  std::signal(SIGALRM, endBySignal);
  alarm(kQuitGraceSeconds);
}

// After SDL_Init. Only a signal SDL handles: one ignored from the start
// (SIGINT of a job started in the background) stays ignored.
void boundQuitBySignal(int sig, struct sigaction *sdl) {
  sigaction(sig, nullptr, sdl);
  if (sdl->sa_handler == SIG_DFL || sdl->sa_handler == SIG_IGN) return;
  struct sigaction ours = {};
  ours.sa_handler = onQuitSignal;
  sigaction(sig, &ours, nullptr);
}

}  // namespace

namespace bk::sdl {

uint32_t nowMs() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - g_start)
                      .count());
}

// The screen's area for windows (without panels); a common screen size
// where SDL cannot tell.
PlaceRect usableBounds(int displayIndex) {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(displayIndex, &r) != 0 && SDL_GetDisplayBounds(displayIndex, &r) != 0)
    r = {0, 0, 1920, 1080};
  return {r.x, r.y, r.w, r.h};
}

void setWindowIcon(SDL_Window *window) {
  static SDL_Surface *const icon = loadIcon();  // kept for the program's life
  if (icon && window) SDL_SetWindowIcon(window, icon);
}

}  // namespace bk::sdl

namespace bk {

bool init() {
  // A desktop program: it needs an X or Wayland server.
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    if (!SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("DISPLAY")) {
      std::fputs("skyvex: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set; "
                 "run it in an X or Wayland session\n", stderr);
      return false;
    }
    std::string why;
    const std::string drivers = reachableDrivers(&why);
    if (drivers.empty()) {
      std::fprintf(stderr, "skyvex: %s; run it in an X or Wayland session\n", why.c_str());
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr,
                 "skyvex: no display to open (%s); run it in an X or Wayland session\n",
                 SDL_GetError());
    return false;
  }
  boundQuitBySignal(SIGINT, &g_sdlOnInt);
  boundQuitBySignal(SIGTERM, &g_sdlOnTerm);
  // X11: Caps Lock goes back as it was when the program ends. A Wayland
  // compositor keeps its keyboard's lock to itself: it stays as the user
  // leaves it.
  if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) x11KeepCapsLock();
  // Without its font the console shows no text, but the program runs.
  sdl::openConsoleFont();
  return true;
}

void messageBox(const char *caption, const char *text, unsigned style) {
  sdl::flushConsole();
  Uint32 flags = (style & MB_ICONMASK) == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
  if (SDL_ShowSimpleMessageBox(flags, caption, text, sdl::g_console) != 0)
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

uint32_t clockMs() { return sdl::nowMs(); }

bool fixedSeed(unsigned *) { return false; }

}  // namespace bk
