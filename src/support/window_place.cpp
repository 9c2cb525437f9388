#include "support/window_place.h"

#include <algorithm>

// A display window w across for a displayW x displayH picture, its
// aspect kept, no higher than `highest`.
static void displaySize(int w, int displayW, int displayH, int highest, int *dw, int *dh) {
  *dw = w;
  *dh = std::max(1, displayH * w / displayW);
  if (*dh > highest && highest > 0) {
    *dh = highest;
    *dw = std::max(1, displayW * highest / displayH);
  }
}

WindowPlaces placeWindows(PlaceRect screen, int consoleW, int consoleH, int minConsoleW, int displayW,
                          int displayH) {
  const int room = screen.w - 2 * kPlaceGap;  // for both windows and the gap between them
  // Below the room for title bars and above the screen's bottom edge.
  const int highest = screen.h - kPlaceTop - kPlaceGap;
  const int narrowestConsole = std::min(consoleW, minConsoleW);
  const int beside = room - kPlaceGap - narrowestConsole;  // the most the display can have
  const int smallest = std::min(displayW, kPlaceMinDisplayW);
  WindowPlaces p;
  int dw, dh;
  if (beside < smallest) {
    // Too narrow for both: the console as wide as it may be at the left,
    // the smallest display over its upper right corner.
    const int cw = std::max(1, std::min(consoleW, room));
    displaySize(smallest, displayW, displayH, highest, &dw, &dh);
    const int top = screen.y + std::min(kPlaceTop, std::max(0, screen.h - consoleH));
    p.console = {screen.x + std::max(0, (screen.w - cw) / 2), top, cw, consoleH};
    p.display = {std::max(screen.x, screen.x + screen.w - kPlaceGap - dw), top, dw, dh};
    return p;
  }
  // The display as large as the picture, the screen's height and the width
  // beside the narrowest console allow; the console takes back what width
  // the display leaves.
  displaySize(std::min(displayW, beside), displayW, displayH, highest, &dw, &dh);
  const int cw = std::min(consoleW, std::max(narrowestConsole, room - kPlaceGap - dw));
  const int total = cw + kPlaceGap + dw;
  const int x = screen.x + (screen.w - total) / 2;
  const int y = screen.y + std::max(kPlaceTop, (screen.h - std::max(consoleH, dh)) / 2);
  p.console = {x, y, cw, consoleH};
  p.display = {x + cw + kPlaceGap, y, dw, dh};
  return p;
}
