// The SDL2 backend: the console window (a software surface with a
// fixed-pitch TrueType font), the display window (the rasteriser's picture
// scaled with its aspect kept), keyboard, focus and close events, message
// boxes and the monotonic clock.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend.h"
#include "keycodes.h"
#include "screenshot.h"
#include "sdl_x11.h"
#include "wayland_seat.h"
#include "window_place.h"

namespace {

const auto g_start = std::chrono::steady_clock::now();

SDL_Window *g_console = nullptr;
TTF_Font *g_font = nullptr;
int g_cell = 8, g_height = 16, g_ascent = 12, g_leading = 0;
bool g_consoleDirty = false;
uint32_t g_lastFlush = 0;

SDL_Window *g_display = nullptr;
SDL_Renderer *g_renderer = nullptr;
SDL_Texture *g_texture = nullptr;
bool g_hasVsync = false;
bool g_displayShown = false;
uint64_t g_nextFrame = 0;  // pacing when the renderer cannot wait for vsync

uint32_t nowMs() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - g_start)
                      .count());
}

void flushConsole() {
  if (!g_console || !g_consoleDirty) return;
  SDL_UpdateWindowSurface(g_console);
  g_consoleDirty = false;
  g_lastFlush = nowMs();
}

void clearConsole() {
  SDL_Surface *s = g_console ? SDL_GetWindowSurface(g_console) : nullptr;
  if (!s) return;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  g_consoleDirty = true;
}

// The code of every key that has no virtual-key code of its own (letters
// of other alphabets, media keys, AltGr...): the game binds nothing to it,
// but before Caps Lock it quits as every key does.
const int kOtherKey = 0xFF;

// SDL key to virtual-key code: every key gets one, kOtherKey at least.
int virtualKey(const SDL_Keysym &k) {
  SDL_Keycode s = k.sym;
  if (s >= SDLK_a && s <= SDLK_z) return int('A' + (s - SDLK_a));
  if (s >= SDLK_0 && s <= SDLK_9) return int('0' + (s - SDLK_0));
  if (s >= SDLK_F1 && s <= SDLK_F12) return VK_F1 + (s - SDLK_F1);
  if (s >= SDLK_F13 && s <= SDLK_F24) return VK_F13 + (s - SDLK_F13);
  if (s >= SDLK_KP_1 && s <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (s - SDLK_KP_1);
  switch (s) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    default: return kOtherKey;
  }
}

bool isConsole(Uint32 windowID) { return g_console && SDL_GetWindowID(g_console) == windowID; }

// Fullscreen by hand: without a window manager nothing acts on SDL's
// request, so the window itself loses its border and covers its screen;
// g_windowed keeps where it was.
bool g_manualFullscreen = false;
SDL_Rect g_windowed;

void toggleFullscreen() {
  if (!g_display) return;
  if (g_manualFullscreen) {
    SDL_SetWindowBordered(g_display, SDL_TRUE);
    SDL_SetWindowSize(g_display, g_windowed.w, g_windowed.h);
    SDL_SetWindowPosition(g_display, g_windowed.x, g_windowed.y);
    g_manualFullscreen = false;
    return;
  }
  bool full = SDL_GetWindowFlags(g_display) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (full || sdlWindowManagerRunning(g_display)) {
    SDL_SetWindowFullscreen(g_display, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_Rect screen;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(g_display), &screen) != 0) return;
  SDL_GetWindowPosition(g_display, &g_windowed.x, &g_windowed.y);
  SDL_GetWindowSize(g_display, &g_windowed.w, &g_windowed.h);
  SDL_SetWindowBordered(g_display, SDL_FALSE);
  SDL_SetWindowPosition(g_display, screen.x, screen.y);
  SDL_SetWindowSize(g_display, screen.w, screen.h);
  g_manualFullscreen = true;
}

// The console's lines need this many columns: the longest start-up line
// and the two-column indent, with a little room.
const int kConsoleColumns = 66;
const int kConsoleW = 640, kConsoleH = 480;
const int kPictureW = 640, kPictureH = 480;  // the display's usual picture

// The screen's area for windows (without panels); a common screen size
// where SDL cannot tell.
PlaceRect usableBounds(int displayIndex) {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(displayIndex, &r) != 0 && SDL_GetDisplayBounds(displayIndex, &r) != 0)
    r = {0, 0, 1920, 1080};
  return {r.x, r.y, r.w, r.h};
}

// Where the display window of a width x height picture opens: beside the
// console as the console's own place was chosen, measured from where the
// console actually is (a window manager may have moved it).
PlaceRect displayPlace(int width, int height) {
  if (!g_console) return {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height};
  int x, y, w, h;
  SDL_GetWindowPosition(g_console, &x, &y);
  SDL_GetWindowSize(g_console, &w, &h);
  const PlaceRect screen = usableBounds(SDL_GetWindowDisplayIndex(g_console));
  const WindowPlaces p = placeWindows(screen, w, h, w, width, height);
  PlaceRect d = p.display;
  d.x += x - p.console.x;
  d.y += y - p.console.y;
  d.x = std::max(screen.x, std::min(d.x, screen.x + screen.w - d.w));
  d.y = std::max(screen.y, std::min(d.y, screen.y + screen.h - d.h));
  return d;
}

// The program has the focus while any of its windows has it: focus moving
// between the console and the display is no change. True when this event
// changed it, with the EV_FOCUS to report in *e.
bool programFocusChanged(bk::Event *e) {
  static bool focused = false;
  bool now = SDL_GetKeyboardFocus() != nullptr;
  if (now == focused) return false;
  focused = now;
  *e = {bk::EV_FOCUS, 0, 0, now ? 1 : 0, 0};
  return true;
}

// Alt+S, a system key like Alt+Enter: the game never sees it. The picture
// is saved when it is next presented, so the file holds what the display
// window shows from then on.
bool g_screenshotPending = false;

void screenshotKey(const SDL_KeyboardEvent &key) {
  if (key.keysym.sym != SDLK_s || !(key.keysym.mod & KMOD_ALT) || key.repeat) return;
  if (g_display) g_screenshotPending = true;
  else std::fputs("skyvex: no screenshot: the display is not open\n", stderr);
}

// SDL before 2.30 crashes in SDL_Init under a Wayland compositor that
// offers no seat (no keyboard, no pointer): such a compositor is left out.
bool waylandWithoutSeat() {
  SDL_version v;
  SDL_GetVersion(&v);
  if (SDL_VERSIONNUM(v.major, v.minor, v.patch) >= SDL_VERSIONNUM(2, 30, 0)) return false;
  if (waylandSeat() != WaylandSeat::None) return false;
  std::fprintf(stderr, "skyvex: the Wayland compositor offers no keyboard or pointer, which SDL %d.%d.%d "
               "cannot start without; %s\n", v.major, v.minor, v.patch,
               SDL_getenv("DISPLAY") ? "using X11" : "set DISPLAY to use X11");
  return true;
}

}  // namespace

namespace bk {

bool init() {
  // A desktop program: it needs an X or Wayland server. Ask only for the
  // ones the environment names, so that a missing one fails at once.
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    std::string drivers;
    const bool seatless = SDL_getenv("WAYLAND_DISPLAY") && waylandWithoutSeat();
    if (SDL_getenv("WAYLAND_DISPLAY") && !seatless) drivers = "wayland";
    if (SDL_getenv("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
    if (drivers.empty() && seatless) return false;  // it has said why
    if (drivers.empty()) {
      std::fputs("skyvex: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set; "
                 "run it in an X or Wayland session\n", stderr);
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
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "skyvex: font library: %s\n", TTF_GetError());
    return true;
  }
  const char *path = SDL_getenv("SKYVEX_FONT");
  if (!path) path = SKYVEX_CONSOLE_FONT;
  g_font = TTF_OpenFont(path, 13);
  if (!g_font) {
    std::fprintf(stderr, "skyvex: cannot open the console font %s: %s\n", path, TTF_GetError());
    return true;
  }
  g_height = TTF_FontHeight(g_font);
  g_ascent = TTF_FontAscent(g_font);
  int skip = TTF_FontLineSkip(g_font);
  g_leading = skip > g_height ? skip - g_height : 0;
  int adv = 0;
  if (TTF_GlyphMetrics32(g_font, 'x', nullptr, nullptr, nullptr, nullptr, &adv) == 0 && adv > 0)
    g_cell = adv;
  return true;
}

bool consoleCreate(const char *title) {
  const WindowPlaces p =
      placeWindows(usableBounds(0), kConsoleW, kConsoleH, kConsoleColumns * g_cell, kPictureW, kPictureH);
  g_console = SDL_CreateWindow(title, p.console.x, p.console.y, p.console.w, p.console.h,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!g_console) {
    std::fprintf(stderr, "skyvex: cannot create the console window: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

void consoleShow() {
  if (!g_console) return;
  SDL_ShowWindow(g_console);
  clearConsole();
  flushConsole();
}

void consoleDestroy() {
  if (g_console) SDL_DestroyWindow(g_console);
  g_console = nullptr;
}

void consoleSize(int *w, int *h) {
  *w = *h = 0;
  if (g_console) SDL_GetWindowSize(g_console, w, h);
}

void consoleFontMetrics(int *cellWidth, int *height, int *ascent, int *externalLeading) {
  *cellWidth = g_cell;
  *height = g_height;
  *ascent = g_ascent;
  *externalLeading = g_leading;
}

void consoleScroll(int l, int t, int r, int b, int dy) {
  SDL_Surface *s = g_console ? SDL_GetWindowSurface(g_console) : nullptr;
  if (!s || dy == 0) return;
  if (l < 0) l = 0;
  if (t < 0) t = 0;
  if (r > s->w) r = s->w;
  if (b > s->h) b = s->h;
  if (r <= l || b <= t) return;
  SDL_LockSurface(s);
  auto *px = static_cast<uint8_t *>(s->pixels);
  int bpp = s->format->BytesPerPixel;
  size_t len = size_t(r - l) * bpp;
  if (dy < 0) {
    for (int y = t; y - dy < b; y++)
      std::memmove(px + size_t(y) * s->pitch + l * bpp, px + size_t(y - dy) * s->pitch + l * bpp, len);
  } else {
    for (int y = b - 1; y - dy >= t; y--)
      std::memmove(px + size_t(y) * s->pitch + l * bpp, px + size_t(y - dy) * s->pitch + l * bpp, len);
  }
  SDL_UnlockSurface(s);
  g_consoleDirty = true;
}

void consoleText(int x, int y, const char *text, int len) {
  SDL_Surface *s = g_console ? SDL_GetWindowSurface(g_console) : nullptr;
  if (!s || !g_font || len <= 0) return;
  std::string line(text, size_t(len));
  // Control characters are not interpreted: they show as blanks on the line.
  for (char &c : line)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  SDL_Color black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
  SDL_Surface *t = TTF_RenderUTF8_Shaded(g_font, line.c_str(), black, white);
  if (!t) t = TTF_RenderText_Shaded(g_font, line.c_str(), black, white);
  if (!t) return;
  SDL_Rect dst = {x, y, t->w, t->h};
  SDL_BlitSurface(t, nullptr, s, &dst);
  SDL_FreeSurface(t);
  g_consoleDirty = true;
  if (nowMs() - g_lastFlush >= 30) flushConsole();
}

void pumpEvents() {
  flushConsole();
  // Without a display the loop only serves its window: wait a little for
  // an event instead of spinning.
  if (!g_display) SDL_WaitEventTimeout(nullptr, 16);
}

bool pollEvent(Event *e) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        *e = {EV_CLOSE, 0, 0, 0, 0};
        return true;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = ev.type == SDL_KEYDOWN;
        if (down && ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT) &&
            !ev.key.repeat)
          toggleFullscreen();
        if (down) screenshotKey(ev.key);
        int vk = virtualKey(ev.key.keysym);
        bool sys = (ev.key.keysym.mod & KMOD_ALT) || vk == VK_F10 || vk == VK_MENU;
        EventType type = down ? (sys ? EV_SYSKEYDOWN : EV_KEYDOWN) : (sys ? EV_SYSKEYUP : EV_KEYUP);
        *e = {type, vk, ev.key.repeat ? 1 : 0, 0, 0};
        return true;
      }
      case SDL_MOUSEMOTION:
        *e = {EV_MOUSEMOTION, 0, 0, ev.motion.xrel, ev.motion.yrel};
        return true;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            *e = {EV_CLOSE, 0, 0, 0, 0};
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!isConsole(ev.window.windowID)) break;
            clearConsole();  // a resize repaints the whole console white
            *e = {EV_SIZE, 0, 0, ev.window.data1, ev.window.data2};
            return true;
          case SDL_WINDOWEVENT_MOVED:
            if (!isConsole(ev.window.windowID)) break;
            *e = {EV_MOVE, 0, 0, ev.window.data1, ev.window.data2};
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (programFocusChanged(e)) return true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (isConsole(ev.window.windowID) && g_console) SDL_UpdateWindowSurface(g_console);
            break;
        }
        break;
    }
  }
  return false;
}

bool displayNativeSize(int *width, int *height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(g_console ? SDL_GetWindowDisplayIndex(g_console) : 0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

// The display window's first size for a picture of pw x ph: the picture's
// own, shrunk (aspect kept) to fit the desktop when it is larger. The
// picture is scaled to the window, letterboxed, whatever size the user
// then gives it; at full screen a native-size picture is shown 1:1.
static void displayWindowSize(int pw, int ph, int *w, int *h) {
  *w = pw;
  *h = ph;
  SDL_Rect desk;
  if (SDL_GetDisplayUsableBounds(g_console ? SDL_GetWindowDisplayIndex(g_console) : 0, &desk) != 0) return;
  const double k = std::fmin(1.0, std::fmin(0.9 * desk.w / pw, 0.9 * desk.h / ph));
  *w = int(pw * k);
  *h = int(ph * k);
}

bool displayOpen(int width, int height) {
  const int pictureWidth = width, pictureHeight = height;
  displayWindowSize(pictureWidth, pictureHeight, &width, &height);
  const PlaceRect place = displayPlace(width, height);
  g_display = SDL_CreateWindow("Skyvex display", place.x, place.y, place.w, place.h, SDL_WINDOW_RESIZABLE);
  if (!g_display) {
    std::fprintf(stderr, "skyvex: cannot open the display window: %s\n", SDL_GetError());
    return false;
  }
  g_renderer = SDL_CreateRenderer(g_display, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(g_display, -1, 0);
  if (g_renderer) {
    SDL_RendererInfo info;
    g_hasVsync = SDL_GetRendererInfo(g_renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    SDL_RenderSetLogicalSize(g_renderer, pictureWidth, pictureHeight);  // letterboxed, aspect kept
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  pictureWidth, pictureHeight);
  }
  if (!g_renderer || !g_texture) {
    std::fprintf(stderr, "skyvex: cannot draw into the display window: %s\n", SDL_GetError());
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    SDL_DestroyWindow(g_display);
    g_display = nullptr;
    g_renderer = nullptr;
    return false;
  }
  g_displayShown = true;
  return true;
}

// Waits for the next retrace when the renderer cannot: one frame time of
// the display's refresh rate after the previous present.
static void paceFrame() {
  SDL_DisplayMode mode;
  int hz = 60;
  if (SDL_GetWindowDisplayMode(g_display, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
  uint64_t freq = SDL_GetPerformanceFrequency(), period = freq / uint64_t(hz);
  uint64_t now = SDL_GetPerformanceCounter();
  if (g_nextFrame > now) {
    SDL_Delay(Uint32((g_nextFrame - now) * 1000 / freq));
    now = SDL_GetPerformanceCounter();
  }
  g_nextFrame = (g_nextFrame > now || now - g_nextFrame < period ? g_nextFrame : now) + period;
}

void displayPresent(const uint32_t *pixels, int width, int height, bool vsync) {
  if (!g_display || !g_renderer) return;
  if (g_screenshotPending) {
    g_screenshotPending = false;
    takeScreenshot(pixels, width, height);
  }
  if (g_displayShown) {
    SDL_UpdateTexture(g_texture, nullptr, pixels, width * 4);
    int ww, wh;
    SDL_GetRendererOutputSize(g_renderer, &ww, &wh);
    double scale = std::fmin(double(ww) / width, double(wh) / height);
    // Crisp at whole-number scales, smooth in between.
    SDL_SetTextureScaleMode(g_texture, scale == std::floor(scale) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
  }
  if (vsync && (!g_hasVsync || !g_displayShown)) paceFrame();
}

void displayShow(bool shown) {
  if (!g_display) return;
  g_displayShown = shown;
  if (shown) SDL_ShowWindow(g_display);
  else SDL_HideWindow(g_display);
}

void displayClose(const uint32_t *, int, int) {
  if (g_texture) SDL_DestroyTexture(g_texture);
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  if (g_display) SDL_DestroyWindow(g_display);
  g_texture = nullptr;
  g_renderer = nullptr;
  g_display = nullptr;
}

bool boardPresent() { return true; }

void messageBox(const char *caption, const char *text, unsigned style) {
  flushConsole();
  Uint32 flags = (style & MB_ICONMASK) == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
  if (SDL_ShowSimpleMessageBox(flags, caption, text, g_console) != 0)
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

uint32_t clockMs() { return nowMs(); }

bool fixedSeed(unsigned *) { return false; }

}  // namespace bk

// The mouse: relative mouse mode while the device holds the pointer. SDL
// keeps it on the window that has the keyboard focus and lets the pointer
// go while none of ours has it; the device also lets go itself when the
// focus goes.
namespace bk {

bool mouseOpen() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  std::fprintf(stderr, "skyvex: no mouse: %s\n", SDL_GetError());
  return false;
}

void mouseClose() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

bool hasFocus() { return SDL_GetKeyboardFocus() != nullptr; }

bool mouseHold(bool on) { return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0; }

}  // namespace bk

// Joysticks and game pads. Device n is SDL's device index n, kept open
// while it stays connected at that index. A pad SDL knows a mapping for
// is read through the game-controller interface: left stick X and Y, right
// stick R and U, no throttle, face, shoulder and stick buttons, and the
// direction pad as the hat. Any other device gives its first six axes,
// its buttons and its first hat as they come.
namespace {

struct OpenJoy {
  SDL_JoystickID id = -1;
  SDL_Joystick *joy = nullptr;
  SDL_GameController *pad = nullptr;
};
OpenJoy g_joys[16];

void closeJoy(OpenJoy &j) {
  if (j.pad) SDL_GameControllerClose(j.pad);
  else if (j.joy) SDL_JoystickClose(j.joy);
  j = OpenJoy();
}

OpenJoy *openJoy(int index) {
  if (index < 0 || index >= 16 || index >= SDL_NumJoysticks()) return nullptr;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  OpenJoy &j = g_joys[index];
  if (j.joy && j.id == id && SDL_JoystickGetAttached(j.joy)) return &j;
  closeJoy(j);
  if (SDL_IsGameController(index)) {
    j.pad = SDL_GameControllerOpen(index);
    if (j.pad) j.joy = SDL_GameControllerGetJoystick(j.pad);
  }
  if (!j.joy) j.joy = SDL_JoystickOpen(index);
  if (!j.joy) return nullptr;
  j.id = id;
  return &j;
}

// Hundredths of a degree clockwise from forward; -1 when centred.
int hatAngle(bool up, bool right, bool down, bool left) {
  int x = (right ? 1 : 0) - (left ? 1 : 0), y = (up ? 1 : 0) - (down ? 1 : 0);
  static const int angle[3][3] = {{22500, 18000, 13500}, {27000, -1, 9000}, {31500, 0, 4500}};
  return angle[y + 1][x + 1];
}

int axis0To65535(Sint16 v) { return int(v) + 32768; }

void readPad(SDL_GameController *p, bk::JoyDevice *d) {
  static const SDL_GameControllerAxis axes[6] = {
      SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_INVALID,
      SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_INVALID};
  for (int a = 0; a < 6; a++) {
    if (axes[a] == SDL_CONTROLLER_AXIS_INVALID) continue;
    d->hasAxis[a] = true;
    d->axis[a] = axis0To65535(SDL_GameControllerGetAxis(p, axes[a]));
  }
  static const SDL_GameControllerButton buttons[] = {
      SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
      SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,   SDL_CONTROLLER_BUTTON_START,
      SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE};
  d->numButtons = int(sizeof buttons / sizeof buttons[0]);
  for (int b = 0; b < d->numButtons; b++)
    if (SDL_GameControllerGetButton(p, buttons[b])) d->buttons |= 1u << b;
  d->hasPov = true;
  d->pov = hatAngle(SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_UP),
                    SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                    SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                    SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
}

void readJoystick(SDL_Joystick *j, bk::JoyDevice *d) {
  int axes = SDL_JoystickNumAxes(j);
  for (int a = 0; a < 6 && a < axes; a++) {
    d->hasAxis[a] = true;
    d->axis[a] = axis0To65535(SDL_JoystickGetAxis(j, a));
  }
  d->numButtons = SDL_JoystickNumButtons(j);
  if (d->numButtons > 32) d->numButtons = 32;
  if (d->numButtons < 0) d->numButtons = 0;
  for (int b = 0; b < d->numButtons; b++)
    if (SDL_JoystickGetButton(j, b)) d->buttons |= 1u << b;
  d->hasPov = SDL_JoystickNumHats(j) > 0;
  d->pov = -1;
  if (d->hasPov) {
    Uint8 h = SDL_JoystickGetHat(j, 0);
    d->pov = hatAngle(h & SDL_HAT_UP, h & SDL_HAT_RIGHT, h & SDL_HAT_DOWN, h & SDL_HAT_LEFT);
  }
}

}  // namespace

namespace bk {

bool joyOpen() {
  static int open = -1;  // not yet asked
  if (open < 0) open = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
  return open == 1;
}

bool joyDevice(int index, JoyDevice *d) {
  if (!joyOpen()) return false;
  SDL_JoystickUpdate();  // connections and positions as they are now
  OpenJoy *j = openJoy(index);
  if (!j) return false;
  *d = JoyDevice{};
  const char *name = j->pad ? SDL_GameControllerName(j->pad) : SDL_JoystickName(j->joy);
  std::snprintf(d->name, sizeof d->name, "%s", name ? name : "");
  if (j->pad) readPad(j->pad, d);
  else readJoystick(j->joy, d);
  return true;
}

}  // namespace bk
