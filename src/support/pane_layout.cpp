#include "support/pane_layout.h"

#include <algorithm>
#include <cstdint>

PaneLayout layOutPane(int windowW, int windowH, int paneW, bool paneShown, int pictureW, int pictureH) {
  windowW = std::max(0, windowW);
  windowH = std::max(0, windowH);
  PaneLayout l;
  const int pane = paneShown ? std::min(paneW, std::max(windowW / 3, windowW - kPlaceMinDisplayW)) : 0;
  l.pane = {0, 0, std::max(0, pane), windowH};
  l.area = {l.pane.w, 0, windowW - l.pane.w, windowH};
  int w = l.area.w, h = l.area.h;
  if (pictureW > 0 && pictureH > 0) {
    // The larger scale that fits both ways: across when the area is
    // relatively higher than the picture, else up.
    if (int64_t(l.area.w) * pictureH <= int64_t(l.area.h) * pictureW)
      h = int(int64_t(pictureH) * l.area.w / pictureW);
    else
      w = int(int64_t(pictureW) * l.area.h / pictureH);
  }
  l.picture = {l.area.x + (l.area.w - w) / 2, l.area.y + (l.area.h - h) / 2, w, h};
  return l;
}

PlaceRect placeOneWindow(PlaceRect screen, int paneW, int pictureW, int pictureH) {
  // The pair of windows placeWindows puts side by side, with no gap
  // between the two parts and the pane as high as the picture's part.
  const WindowPlaces p = placeWindows(screen, paneW, 1, paneW, pictureW, pictureH);
  const int w = p.console.w + p.display.w;
  return {screen.x + std::max(0, (screen.w - w) / 2), p.display.y, w, p.display.h};
}
