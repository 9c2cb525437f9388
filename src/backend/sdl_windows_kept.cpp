// The SDL2 backend's windows as the user left them (support/window_state.h):
// read when the console opens, each window's frame noted as it closes,
// and the file written when the display closes.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "compat/backend.h"
#include "backend/sdl_internal.h"
#include "support/window_state.h"

namespace {

std::string g_file;    // empty: nothing is kept
WindowState g_kept;    // as read, then as the windows close
bool g_read = false;   // g_kept holds what the file said

}  // namespace

namespace bk {

void rememberWindows(const char *stateFile) { g_file = stateFile; }

void useOneWindow(bool one) { sdl::g_oneWindow = one; }

}  // namespace bk

namespace bk::sdl {

bool g_oneWindow = false;

void readKeptWindows() {
  std::string problem;
  g_read = loadWindowState(g_file, &g_kept, &problem);
  if (!problem.empty()) consoleLine(problem);
}

// On the screen whose usable area holds the place's middle (else the
// first), fitted to it.
static PlaceRect fitted(const PlaceRect &r) {
  const int midX = r.x + r.w / 2, midY = r.y + r.h / 2;
  PlaceRect screen = usableBounds(0);
  for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
    const PlaceRect s = usableBounds(i);
    if (midX >= s.x && midX < s.x + s.w && midY >= s.y && midY < s.y + s.h) screen = s;
  }
  return fitRemembered(r, screen);
}

bool keptConsole(PlaceRect *place) {
  if (!g_read || !g_kept.hasConsole) return false;
  *place = fitted(g_kept.console);
  return true;
}

bool keptDisplay(PlaceRect *place, bool *fullscreen) {
  if (!g_read || !g_kept.hasDisplay) return false;
  *place = fitted(g_kept.display);
  *fullscreen = g_kept.fullscreen;
  return true;
}

bool keptOneWindow(PlaceRect *place, bool *fullscreen) {
  if (!g_read || !g_kept.hasWindow) return false;
  *place = fitted(g_kept.window);
  *fullscreen = g_kept.fullscreen;
  return true;
}

PlaceRect frameOf(SDL_Window *window) {
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  return {x - left, y - top, w, h};
}

void noteConsoleClosing() {
  if (g_file.empty() || !g_console) return;
  g_kept.hasConsole = true;
  g_kept.console = frameOf(g_console);
}

void keepWindows(const PlaceRect &display, bool fullscreen) {
  if (g_file.empty()) return;
  noteConsoleClosing();
  g_kept.hasDisplay = true;
  g_kept.display = display;
  g_kept.fullscreen = fullscreen;
  std::string problem;
  if (!saveWindowState(g_file, g_kept, &problem)) std::fprintf(stderr, "skyvex: %s\n", problem.c_str());
}


void keepOneWindow(const PlaceRect &window, bool fullscreen) {
  if (g_file.empty()) return;
  g_kept.hasWindow = true;
  g_kept.window = window;
  g_kept.fullscreen = fullscreen;
  std::string problem;
  if (!saveWindowState(g_file, g_kept, &problem)) std::fprintf(stderr, "skyvex: %s\n", problem.c_str());
}

}  // namespace bk::sdl
