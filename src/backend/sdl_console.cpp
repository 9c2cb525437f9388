// The SDL2 backend's console window: a software surface, white, with black
// text in a fixed-pitch font (sdl_console_font.cpp); drawing is flushed to
// the screen at most every 30 ms while text comes in, and at each frame's
// message pump. Its lines are kept (support/console_history.h), to be
// drawn again after a resize and scrolled back with the mouse wheel and
// Page Up / Page Down. With one window (windows = one) the same lines go
// into a surface of the console's own, drawn as the window's pane.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "compat/backend.h"
#include "backend/sdl_internal.h"
#include "backend/sdl_x11.h"
#include "support/console_history.h"
#include "support/window_place.h"

namespace {

bool g_consoleDirty = false;
uint32_t g_lastFlush = 0;
// While text comes in, it reaches the screen at least this often.
const uint32_t kFlushEveryMs = 30;

// The console's lines need this many columns: the longest start-up line
// and the two-column indent, with a little room.
const int kConsoleColumns = 66;
const int kConsoleW = 640, kConsoleH = 480;
const int kPictureW = 640, kPictureH = 480;  // the display's usual picture
// Lines one notch of the mouse wheel scrolls.
const int kLinesPerNotch = 3;

ConsoleHistory g_history;
SDL_Surface *g_pane = nullptr;  // one window: the pane's pixels

// Where the console's lines are drawn: its window's surface, or the pane's.
SDL_Surface *consoleSurface() {
  if (bk::sdl::g_oneWindow) return g_pane;
  return bk::sdl::g_console ? SDL_GetWindowSurface(bk::sdl::g_console) : nullptr;
}

// The distance from one line to the next, as the game spaces them.
int rowHeight() {
  int cell, height, ascent, leading;
  bk::consoleFontMetrics(&cell, &height, &ascent, &leading);
  return height + leading;
}

// The console's surface height; 0 when it has none.
int consoleHeight() {
  SDL_Surface *s = consoleSurface();
  return s ? s->h : 0;
}

// Control characters are not interpreted: they show as blanks on the line.
void drawLine(SDL_Surface *s, int x, int y, std::string line) {
  if (line.empty()) return;
  for (char &c : line)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  bk::sdl::drawConsoleText(s, x, y, line);
}

void scrollHistory(int lines) {
  if (g_history.scroll(lines, consoleHeight(), rowHeight())) bk::sdl::redrawConsole();
}

}  // namespace

namespace bk::sdl {

SDL_Window *g_console = nullptr;
PlaceRect g_consolePlace = {0, 0, 0, 0};

bool isConsole(Uint32 windowID) { return g_console && SDL_GetWindowID(g_console) == windowID; }

void flushConsole() {
  if (!g_consoleDirty) return;
  if (g_oneWindow && g_pane)
    paneChanged();
  else if (!g_oneWindow && g_console)
    SDL_UpdateWindowSurface(g_console);
  else
    return;
  g_consoleDirty = false;
  g_lastFlush = nowMs();
}

void clearConsole() {
  SDL_Surface *s = consoleSurface();
  if (!s) return;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  g_consoleDirty = true;
}

void redrawConsole() {
  SDL_Surface *s = consoleSurface();
  if (!s) return;
  clearConsole();
  for (const ConsoleHistory::Row &row : g_history.shown(s->h, rowHeight())) drawLine(s, row.x, row.y, row.text);
  flushConsole();
}

void consoleWheel(int notches) { scrollHistory(notches * kLinesPerNotch); }

void consoleLine(const std::string &text) {
  std::fprintf(stderr, "skyvex: %s\n", text.c_str());
  int cell, height, ascent, leading;
  bk::consoleFontMetrics(&cell, &height, &ascent, &leading);
  g_history.add(2 * cell, consoleLineOf(text));  // where the game begins its lines
  redrawConsole();
}

int paneWidth() {
  int cell, height, ascent, leading;
  bk::consoleFontMetrics(&cell, &height, &ascent, &leading);
  return kConsoleColumns * cell;
}

void layOutConsolePane() {
  const PlaceRect pane = oneWindowLayout(true).pane;
  const int w = std::max(1, pane.w), h = std::max(1, pane.h);
  if (g_pane && g_pane->w == w && g_pane->h == h) return;
  SDL_FreeSurface(g_pane);
  g_pane = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  redrawConsole();
}

SDL_Surface *paneSurface() { return g_pane; }

}  // namespace bk::sdl

namespace bk {

using sdl::g_console;

bool consoleCreate(const char *title) {
  int cell, height, ascent, leading;
  consoleFontMetrics(&cell, &height, &ascent, &leading);
  sdl::readKeptWindows();
  if (sdl::g_oneWindow) {
    // The console's lines from the start, the picture's part black until
    // the display opens.
    PlaceRect place = placeOneWindow(sdl::usableBounds(0), sdl::paneWidth(), kPictureW, kPictureH);
    bool fullscreen = false;
    sdl::keptOneWindow(&place, &fullscreen);
    if (!sdl::openOneWindow(title, place)) return false;
    sdl::layOutConsolePane();
    return true;
  }
  PlaceRect place = placeWindows(sdl::usableBounds(0), kConsoleW, kConsoleH, kConsoleColumns * cell, kPictureW,
                                 kPictureH).console;
  sdl::keptConsole(&place);
  g_console = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  sdl::g_consolePlace = place;
  if (!g_console) {
    std::fprintf(stderr, "skyvex: cannot create the console window: %s\n", SDL_GetError());
    return false;
  }
  x11Watch(g_console);
  sdl::setWindowIcon(g_console);
  return true;
}

void consoleShow() {
  if (sdl::g_oneWindow && sdl::g_display) SDL_ShowWindow(sdl::g_display);
  else if (g_console) SDL_ShowWindow(g_console);
  else return;
  sdl::clearConsole();
  sdl::flushConsole();
}

void consoleDestroy() {
  if (sdl::g_oneWindow) {
    sdl::closeOneWindow();
    SDL_FreeSurface(g_pane);
    g_pane = nullptr;
  }
  if (g_console) {
    x11BeforeDestroy(g_console);
    SDL_DestroyWindow(g_console);
  }
  g_console = nullptr;
}

void consoleSize(int *w, int *h) {
  *w = *h = 0;
  if (sdl::g_oneWindow && g_pane) {
    *w = g_pane->w;
    *h = g_pane->h;
  } else if (g_console) {
    SDL_GetWindowSize(g_console, w, h);
  }
}

void consoleScroll(int l, int t, int r, int b, int dy) {
  SDL_Surface *s = consoleSurface();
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
  if (len < 0) return;
  const std::string line(text, size_t(len));
  // Scrolled back, a new line brings the newest ones back into view.
  const bool wasBack = g_history.back() > 0;
  g_history.add(x, line);
  SDL_Surface *s = consoleSurface();
  if (!s) return;
  if (wasBack) {
    sdl::redrawConsole();
    return;
  }
  if (len == 0) return;
  drawLine(s, x, y, line);
  g_consoleDirty = true;
  if (sdl::nowMs() - g_lastFlush >= kFlushEveryMs) sdl::flushConsole();
}

bool consolePage(int pages) {
  // One window: its focus is the console's too.
  SDL_Window *own = sdl::g_oneWindow ? sdl::g_display : g_console;
  if (!own || !consoleSurface() || SDL_GetKeyboardFocus() != own) return false;
  // A page: the rows shown but one, the line at the top staying in view.
  const int rows = ConsoleNewestRow(consoleHeight(), rowHeight()) / std::max(1, rowHeight()) + 1;
  scrollHistory(pages * std::max(1, rows - 1));
  return true;
}

}  // namespace bk
