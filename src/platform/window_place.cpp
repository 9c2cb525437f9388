#include "window_place.h"

#include <algorithm>

WindowPlaces placeWindows(PlaceRect screen, int consoleW, int consoleH, int minConsoleW, int displayW,
                          int displayH) {
  const int room = screen.w - 2 * kPlaceGap;  // for both windows and the gap between them
  int cw = consoleW, dw = displayW, dh = displayH;
  if (cw + kPlaceGap + dw > room) {
    cw = std::max(std::min(consoleW, minConsoleW), room - kPlaceGap - dw);
    if (cw + kPlaceGap + dw > room) {
      // The display takes what is left, its aspect kept.
      dw = room - kPlaceGap - cw;
      dh = displayH * dw / displayW;
    }
  }
  WindowPlaces p;
  if (2 * dw < displayW) {
    // Too narrow for both: the console as wide as it may be at the left,
    // a half-size display over its upper right corner.
    cw = std::max(1, std::min(consoleW, room));
    dw = displayW / 2, dh = displayH / 2;
    const int top = screen.y + std::min(kPlaceTop, std::max(0, screen.h - consoleH));
    p.console = {screen.x + std::max(0, (screen.w - cw) / 2), top, cw, consoleH};
    p.display = {std::max(screen.x, screen.x + screen.w - kPlaceGap - dw), top, dw, dh};
    return p;
  }
  const int total = cw + kPlaceGap + dw;
  const int x = screen.x + (screen.w - total) / 2;
  const int y = screen.y + std::max(kPlaceTop, (screen.h - std::max(consoleH, dh)) / 2);
  p.console = {x, y, cw, consoleH};
  p.display = {x + cw + kPlaceGap, y, dw, dh};
  return p;
}
