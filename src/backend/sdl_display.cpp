// The SDL2 backend's display window: the rasteriser's picture scaled to
// the window with its aspect kept and the text over it, paced to the
// display's refresh rate, put at full screen and back, and saved as a
// screenshot. With one window (windows = one) the same window opens with
// the console and holds its pane too (support/pane_layout.h): at full
// screen the picture has it all, as the display window covers the console
// at full screen when there are two.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "compat/backend.h"
#include "support/screenshot.h"
#include "backend/sdl_internal.h"
#include "backend/sdl_x11.h"
#include "support/window_place.h"

namespace {

SDL_Renderer *g_renderer = nullptr;
SDL_Texture *g_texture = nullptr;
int g_textureWidth = 0, g_textureHeight = 0;  // the picture's size
bool g_locked = false;                         // the texture is locked for a picture to be drawn into
bool g_hasVsync = false;   // the renderer waits for the retrace at each present
bool g_vsyncAsked = true;  // what the frames last asked of it (it is made asking)
bool g_displayShown = false;
uint64_t g_nextFrame = 0;  // pacing when the renderer cannot wait for vsync

// Fullscreen by hand: without a window manager nothing acts on SDL's
// request, so the window itself loses its border and covers its screen;
// g_windowed keeps where it was.
bool g_manualFullscreen = false;
SDL_Rect g_windowed;
// The display's frame and size when not at full screen, as kept between
// runs: noted as it opens and each time it goes to full screen.
PlaceRect g_windowedFrame = {0, 0, 0, 0};

bool atFullscreen() {
  return g_manualFullscreen || (SDL_GetWindowFlags(bk::sdl::g_display) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// One window: the pane's texture, made again when the pane's size
// changes; its pixels changed since it was last filled; when a picture was
// last shown (the pane waits for the next one while they come).
SDL_Texture *g_paneTexture = nullptr;
bool g_paneDirty = true;
uint32_t g_lastPictureMs = 0;
// Without a picture for this long, a changed pane is drawn at once.
const uint32_t kPicturesStoppedMs = 100;

// A screenshot asked for: the picture is saved when it is next presented,
// so the file holds what the display window shows from then on.
bool g_screenshotPending = false;

// The desktop's size where SDL cannot tell: the largest picture the
// rasteriser draws.
const int kLargestUnknownDesktop = 8192;

using bk::sdl::g_console;
using bk::sdl::g_display;

// Where the display window of a width x height picture opens: the pair
// placed anew for this picture, the console keeping its size (a resize
// would wipe its lines) and moving where the pair needs it, the display
// beside it. Places are those of the windows' frames: a window manager
// puts a new window's frame where it was asked to, or elsewhere by its own
// rule, and the display then goes as far from where it was meant to be as
// the console's frame went. The picture is scaled into the window,
// letterboxed, whatever size the user then gives it; at full screen a
// native-size picture is shown 1:1.
PlaceRect displayPlace(int width, int height) {
  if (!g_console) return {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height};
  SDL_PumpEvents();  // the window manager's word on where the console is
  PlaceRect kept;
  const bool consoleKept = bk::sdl::keptConsole(&kept);
  int x, y, w, h, top = 0, left = 0;
  SDL_GetWindowPosition(g_console, &x, &y);  // of the client area
  SDL_GetWindowSize(g_console, &w, &h);
  if (SDL_GetWindowBordersSize(g_console, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  const PlaceRect screen = bk::sdl::usableBounds(SDL_GetWindowDisplayIndex(g_console));
  const WindowPlaces p = placeWindows(screen, w, h, w, width, height);
  PlaceRect &asked = bk::sdl::g_consolePlace;
  int movedX = x - left - asked.x, movedY = y - top - asked.y;
  // A console where the user left it stays there.
  if (!consoleKept && (p.console.x != asked.x || p.console.y != asked.y)) {
    // SDL moves a window by its client area.
    SDL_SetWindowPosition(g_console, p.console.x + left, p.console.y + top);
    asked = p.console;
    movedX = movedY = 0;
  }
  PlaceRect d = p.display;
  d.x = std::max(screen.x, std::min(d.x + movedX, screen.x + screen.w - d.w));
  d.y = std::max(screen.y, std::min(d.y + movedY, screen.y + screen.h - d.h));
  return d;
}

// The largest display window: the desktop, every screen together. A window
// manager keeps the window within it (its maximum size); without one,
// another client may make the window any size, up to 32767 x 32767, and
// the software GL behind the renderer then allocates a frame of that size,
// whose byte count overflows.
SDL_Rect desktopBounds() {
  SDL_Rect all = {0, 0, 0, 0};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) != 0) continue;
    if (all.w == 0) all = r;
    else SDL_UnionRect(&all, &r, &all);
  }
  if (all.w <= 0 || all.h <= 0) all = {0, 0, kLargestUnknownDesktop, kLargestUnknownDesktop};
  return all;
}

// Whether the display window is within the desktop's size as the window
// system has it now (asked just before drawing, since another client may
// have resized it in the meantime); when it is not, it is given back the
// largest size within, and is not drawn into until it has it.
bool displayFitsDesktop() {
  int w, h;
  if (!sdlWindowServerSize(g_display, &w, &h)) SDL_GetWindowSize(g_display, &w, &h);
  const SDL_Rect desk = desktopBounds();
  if (w <= desk.w && h <= desk.h) return true;
  SDL_SetWindowSize(g_display, std::min(w, desk.w), std::min(h, desk.h));
  return false;
}

// Waits for the next retrace when the renderer cannot: one frame time of
// the display's refresh rate after the previous present.
void paceFrame() {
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

// The display window's renderer, waiting for the retrace where it can.
bool makeRenderer() {
  g_renderer = SDL_CreateRenderer(g_display, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(g_display, -1, 0);
  if (!g_renderer) return false;
  SDL_RendererInfo info;
  g_hasVsync = SDL_GetRendererInfo(g_renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  g_vsyncAsked = true;
  return true;
}

// The pane's pixels into its texture, made at their size.
void fillPaneTexture() {
  SDL_Surface *pane = bk::sdl::paneSurface();
  if (!pane) return;
  int w = 0, h = 0;
  if (g_paneTexture) SDL_QueryTexture(g_paneTexture, nullptr, nullptr, &w, &h);
  if (!g_paneTexture || w != pane->w || h != pane->h) {
    if (g_paneTexture) SDL_DestroyTexture(g_paneTexture);
    g_paneTexture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pane->w,
                                      pane->h);
    g_paneDirty = true;
  }
  if (g_paneTexture && g_paneDirty) SDL_UpdateTexture(g_paneTexture, nullptr, pane->pixels, pane->pitch);
  g_paneDirty = false;
}

SDL_Rect sdlRect(const PlaceRect &r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

namespace bk::sdl {

SDL_Window *g_display = nullptr;

bool openOneWindow(const char *title, const PlaceRect &place) {
  g_windowedFrame = place;
  g_display = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!g_display) {
    std::fprintf(stderr, "skyvex: cannot create the window: %s\n", SDL_GetError());
    return false;
  }
  if (!makeRenderer()) {
    std::fprintf(stderr, "skyvex: cannot draw into the window: %s\n", SDL_GetError());
    SDL_DestroyWindow(g_display);
    g_display = nullptr;
    return false;
  }
  const SDL_Rect desk = desktopBounds();
  SDL_SetWindowMaximumSize(g_display, desk.w, desk.h);
  x11Watch(g_display);  // after the renderer, which may have replaced its X window
  setWindowIcon(g_display);
  return true;
}

void closeOneWindow() {
  if (g_paneTexture) SDL_DestroyTexture(g_paneTexture);
  g_paneTexture = nullptr;
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  g_renderer = nullptr;
  if (g_display) {
    x11BeforeDestroy(g_display);
    SDL_DestroyWindow(g_display);
  }
  g_display = nullptr;
}

PaneLayout oneWindowLayout(bool paneShown) {
  int w = 0, h = 0;
  if (g_renderer) SDL_GetRendererOutputSize(g_renderer, &w, &h);
  return layOutPane(w, h, paneWidth(), paneShown, g_textureWidth, g_textureHeight);
}

void presentOneWindow() {
  if (!g_display || !g_renderer) return;
  x11HoldServer(g_display);
  if (!displayFitsDesktop()) {
    x11ReleaseServer();
    return;
  }
  const PaneLayout l = oneWindowLayout(!atFullscreen());
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  if (l.pane.w > 0) {
    fillPaneTexture();
    const SDL_Rect pane = sdlRect(l.pane);
    if (g_paneTexture) SDL_RenderCopy(g_renderer, g_paneTexture, nullptr, &pane);
  }
  if (g_texture && g_displayShown) {
    const double scale = g_textureWidth > 0 ? double(l.picture.w) / g_textureWidth : 0;
    SDL_SetTextureScaleMode(g_texture, scale == std::floor(scale) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const SDL_Rect picture = sdlRect(l.picture);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, &picture);
    drawOverlay(g_renderer, sdlRect(l.area), g_textureWidth, g_textureHeight);
  }
  SDL_RenderPresent(g_renderer);
  x11ReleaseServer();
}

void paneChanged() {
  g_paneDirty = true;
  if (!g_texture || !g_displayShown || nowMs() - g_lastPictureMs > kPicturesStoppedMs) presentOneWindow();
}

bool pointerOnPicture(int x, int y, int *px, int *py) {
  if (!g_oneWindow) {  // the logical size gives the picture's pixels
    *px = x;
    *py = y;
    return true;
  }
  const PaneLayout l = oneWindowLayout(!atFullscreen());
  if (x < l.area.x || x >= l.area.x + l.area.w || y < l.area.y || y >= l.area.y + l.area.h) return false;
  *px = l.picture.w > 0 ? (x - l.picture.x) * g_textureWidth / l.picture.w : 0;
  *py = l.picture.h > 0 ? (y - l.picture.y) * g_textureHeight / l.picture.h : 0;
  return true;
}

}  // namespace bk::sdl

namespace bk {

void displayToggleFullscreen() {
  if (!g_display) return;
  if (!atFullscreen()) g_windowedFrame = sdl::frameOf(g_display);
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

void displayScreenshot() {
  if (g_display) g_screenshotPending = true;
  else sdl::consoleLine("no screenshot: the display is not open");
}

bool displayNativeSize(int *width, int *height) {
  SDL_DisplayMode mode;
  SDL_Window *shown = g_console ? g_console : g_display;
  if (SDL_GetDesktopDisplayMode(shown ? SDL_GetWindowDisplayIndex(shown) : 0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

// One window: the window made with the console gets the picture, and
// the size for it beside the pane unless it is as it was left.
static bool oneWindowOpen(int width, int height, bool fullscreen) {
  if (!g_display || !g_renderer) return false;
  PlaceRect place;
  bool keptFullscreen = false;
  if (!sdl::keptOneWindow(&place, &keptFullscreen)) {
    place = placeOneWindow(sdl::usableBounds(SDL_GetWindowDisplayIndex(g_display)), sdl::paneWidth(), width, height);
    SDL_SetWindowSize(g_display, place.w, place.h);
    SDL_SetWindowPosition(g_display, place.x, place.y);
  }
  g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!g_texture) {
    std::fprintf(stderr, "skyvex: cannot draw into the window: %s\n", SDL_GetError());
    return false;
  }
  g_textureWidth = width;
  g_textureHeight = height;
  g_displayShown = true;
  if (fullscreen || keptFullscreen) displayToggleFullscreen();
  return true;
}

bool displayOpen(int width, int height, bool fullscreen) {
  if (sdl::g_oneWindow) return oneWindowOpen(width, height, fullscreen);
  const int pictureWidth = width, pictureHeight = height;
  PlaceRect place = displayPlace(pictureWidth, pictureHeight);
  bool keptFullscreen = false;
  sdl::keptDisplay(&place, &keptFullscreen);
  g_windowedFrame = place;
  g_display = SDL_CreateWindow("Skyvex display", place.x, place.y, place.w, place.h, SDL_WINDOW_RESIZABLE);
  if (!g_display) {
    std::fprintf(stderr, "skyvex: cannot open the display window: %s\n", SDL_GetError());
    return false;
  }
  if (makeRenderer()) {
    SDL_RenderSetLogicalSize(g_renderer, pictureWidth, pictureHeight);  // letterboxed, aspect kept
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  pictureWidth, pictureHeight);
    g_textureWidth = pictureWidth;
    g_textureHeight = pictureHeight;
  }
  if (!g_renderer || !g_texture) {
    std::fprintf(stderr, "skyvex: cannot draw into the display window: %s\n", SDL_GetError());
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    SDL_DestroyWindow(g_display);
    g_display = nullptr;
    g_renderer = nullptr;
    return false;
  }
  const SDL_Rect desk = desktopBounds();
  SDL_SetWindowMaximumSize(g_display, desk.w, desk.h);
  x11Watch(g_display);  // after the renderer, which may have replaced its X window
  sdl::setWindowIcon(g_display);
  g_displayShown = true;
  // Full screen as the settings ask, or as it was left.
  if (fullscreen || keptFullscreen) displayToggleFullscreen();
  return true;
}

// The texture, which holds the picture, shown scaled to the window; not
// when the window has grown beyond the desktop (see displayFitsDesktop).
// The server is held from the size check to the present (when no window
// manager keeps the window's size within the desktop), so that no other
// client can resize the window in between. True when it was drawn.
static bool showTexture() {
  if (sdl::g_oneWindow) {
    g_lastPictureMs = sdl::nowMs();
    sdl::presentOneWindow();
    return true;
  }
  x11HoldServer(g_display);
  if (!displayFitsDesktop()) {
    x11ReleaseServer();
    return false;
  }
  int ww, wh;
  SDL_GetRendererOutputSize(g_renderer, &ww, &wh);
  double scale = std::fmin(double(ww) / g_textureWidth, double(wh) / g_textureHeight);
  // Crisp at whole-number scales, smooth in between.
  SDL_SetTextureScaleMode(g_texture, scale == std::floor(scale) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
  sdl::drawOverlay(g_renderer, {0, 0, ww, wh}, g_textureWidth, g_textureHeight);
  SDL_RenderPresent(g_renderer);
  x11ReleaseServer();
  return true;
}

// The renderer's wait for the retrace turned on or off as the frame asks
// (vsync = no in the settings turns it off, and the window runs as fast
// as it draws); where it cannot wait, paceFrame keeps the pace.
static void askVsync(bool vsync) {
  if (vsync == g_vsyncAsked) return;
  g_vsyncAsked = vsync;
  SDL_RenderSetVSync(g_renderer, vsync ? 1 : 0);
  SDL_RendererInfo info;
  g_hasVsync = SDL_GetRendererInfo(g_renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

void displayPresent(const uint32_t *pixels, int width, int height, bool vsync) {
  if (!g_display || !g_renderer) return;
  askVsync(vsync);
  if (g_screenshotPending) {
    g_screenshotPending = false;
    sdl::consoleLine(takeScreenshot(pixels, width, height));
  }
  bool drawn = false;
  if (g_displayShown && width == g_textureWidth && height == g_textureHeight) {
    SDL_UpdateTexture(g_texture, nullptr, pixels, width * 4);
    drawn = showTexture();
  }
  if (vsync && (!g_hasVsync || !drawn)) paceFrame();
}

// The streaming texture itself, locked: the picture is written into it,
// and no copy of it goes in afterwards.
uint32_t *displayBuffer(int width, int height, int *pitch) {
  if (!g_display || !g_renderer || !g_displayShown || g_screenshotPending || g_locked) return nullptr;
  if (width != g_textureWidth || height != g_textureHeight) return nullptr;
  void *pixels = nullptr;
  int bytes = 0;
  if (SDL_LockTexture(g_texture, nullptr, &pixels, &bytes) != 0) return nullptr;
  if (bytes % 4 != 0) {  // rows that are no whole pixels: the copy path instead
    SDL_UnlockTexture(g_texture);
    return nullptr;
  }
  g_locked = true;
  *pitch = bytes / 4;
  return static_cast<uint32_t *>(pixels);
}

void displayPresentBuffer(bool vsync) {
  if (!g_locked) return;
  askVsync(vsync);
  SDL_UnlockTexture(g_texture);
  g_locked = false;
  const bool drawn = showTexture();
  if (vsync && (!g_hasVsync || !drawn)) paceFrame();
}

void displayShow(bool shown) {
  if (!g_display) return;
  g_displayShown = shown;
  if (sdl::g_oneWindow) {  // the window stays: it holds the console
    sdl::presentOneWindow();
    return;
  }
  if (shown) SDL_ShowWindow(g_display);
  else SDL_HideWindow(g_display);
}

void displayClose(const uint32_t *, int, int) {
  if (g_display) {
    const bool full = atFullscreen();
    const PlaceRect frame = full ? g_windowedFrame : sdl::frameOf(g_display);
    if (sdl::g_oneWindow) sdl::keepOneWindow(frame, full);
    else sdl::keepWindows(frame, full);
  }
  if (sdl::g_oneWindow) {  // the window goes with the console; the picture now
    sdl::closeOverlay();
    if (g_locked) SDL_UnlockTexture(g_texture);
    g_locked = false;
    if (g_texture) SDL_DestroyTexture(g_texture);
    g_texture = nullptr;
    g_displayShown = false;
    return;
  }
  sdl::closeOverlay();
  if (g_locked) SDL_UnlockTexture(g_texture);
  g_locked = false;
  if (g_texture) SDL_DestroyTexture(g_texture);
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  if (g_display) {
    x11BeforeDestroy(g_display);
    SDL_DestroyWindow(g_display);
  }
  g_texture = nullptr;
  g_renderer = nullptr;
  g_display = nullptr;
}

bool boardPresent() { return true; }

}  // namespace bk
