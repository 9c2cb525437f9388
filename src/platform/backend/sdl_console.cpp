// The SDL2 backend's console window: a software surface, white, with black
// text in a fixed-pitch TrueType font; drawing is flushed to the screen at
// most every 30 ms while text comes in, and at each frame's message pump.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "backend.h"
#include "regular_file.h"
#include "sdl_internal.h"
#include "sdl_x11.h"
#include "window_place.h"

namespace {

TTF_Font *g_font = nullptr;
int g_cell = 8, g_height = 16, g_ascent = 12, g_leading = 0;
bool g_consoleDirty = false;
uint32_t g_lastFlush = 0;

// The console's lines need this many columns: the longest start-up line
// and the two-column indent, with a little room.
const int kConsoleColumns = 66;
const int kConsoleW = 640, kConsoleH = 480;
const int kPictureW = 640, kPictureH = 480;  // the display's usual picture

}  // namespace

namespace bk::sdl {

SDL_Window *g_console = nullptr;
PlaceRect g_consolePlace = {0, 0, 0, 0};

void openConsoleFont() {
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "skyvex: font library: %s\n", TTF_GetError());
    return;
  }
  const char *path = SDL_getenv("SKYVEX_FONT");
  if (!path) path = SKYVEX_CONSOLE_FONT;
  // Only a regular file: a FIFO or a device named here would stop the
  // program before any window opens.
  long long size = 0;
  FileProblem problem;
  FILE *file = OpenRegularFile(path, &size, &problem);
  if (!file) {
    std::fprintf(stderr, "skyvex: cannot open the console font %s: %s\n", path, problem.reason.c_str());
    return;
  }
  SDL_RWops *rw = SDL_RWFromFP(file, SDL_TRUE);  // closes the file with it
  if (!rw) std::fclose(file);
  g_font = rw ? TTF_OpenFontRW(rw, 1, 13) : nullptr;
  if (!g_font) {
    std::fprintf(stderr, "skyvex: cannot open the console font %s: %s\n", path, TTF_GetError());
    return;
  }
  g_height = TTF_FontHeight(g_font);
  g_ascent = TTF_FontAscent(g_font);
  int skip = TTF_FontLineSkip(g_font);
  g_leading = skip > g_height ? skip - g_height : 0;
  int adv = 0;
  if (TTF_GlyphMetrics32(g_font, 'x', nullptr, nullptr, nullptr, nullptr, &adv) == 0 && adv > 0)
    g_cell = adv;
}

bool isConsole(Uint32 windowID) { return g_console && SDL_GetWindowID(g_console) == windowID; }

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

}  // namespace bk::sdl

namespace bk {

using sdl::g_console;

bool consoleCreate(const char *title) {
  const WindowPlaces p = placeWindows(sdl::usableBounds(0), kConsoleW, kConsoleH,
                                      kConsoleColumns * g_cell, kPictureW, kPictureH);
  g_console = SDL_CreateWindow(title, p.console.x, p.console.y, p.console.w, p.console.h,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  sdl::g_consolePlace = p.console;
  if (!g_console) {
    std::fprintf(stderr, "skyvex: cannot create the console window: %s\n", SDL_GetError());
    return false;
  }
  x11Watch(g_console);
  return true;
}

void consoleShow() {
  if (!g_console) return;
  SDL_ShowWindow(g_console);
  sdl::clearConsole();
  sdl::flushConsole();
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
  if (sdl::nowMs() - g_lastFlush >= 30) sdl::flushConsole();
}

}  // namespace bk
