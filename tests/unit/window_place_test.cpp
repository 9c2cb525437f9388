// Where the console and display windows open, by screen size.
#include <gtest/gtest.h>

#include "window_place.h"

// Beside PlaceRect, where the test's comparisons look for them.
static bool operator==(const PlaceRect &a, const PlaceRect &b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
static std::ostream &operator<<(std::ostream &o, const PlaceRect &r) {
  return o << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

namespace {

TEST(WindowPlace, SideBySideAsWideAsTheScreenAllows) {
  // A 640 x 480 console whose lines need 528 pixels, a 640 x 480 picture.
  const struct {
    const char *what;
    PlaceRect screen, console, display;
  } cases[] = {
      {"room for both: centred, the gap between", {0, 0, 1920, 1080}, {312, 300, 640, 480}, {968, 300, 640, 480}},
      {"a second screen to the right", {1920, 0, 1920, 1080}, {2232, 300, 640, 480}, {2888, 300, 640, 480}},
      {"1280 wide: the console gives up width", {0, 0, 1280, 1024}, {16, 272, 592, 480}, {624, 272, 640, 480}},
      {"1024 wide: the console at its least, the display smaller, 4:3",
       {0, 0, 1024, 768}, {16, 144, 528, 480}, {560, 144, 448, 336}},
      {"800 wide: a half-size display over the console's upper right",
       {0, 0, 800, 600}, {80, 32, 640, 480}, {464, 32, 320, 240}},
      {"a panel above: below it, with room for title bars", {0, 40, 1920, 500}, {312, 72, 640, 480}, {968, 72, 640, 480}},
  };
  for (const auto &c : cases) {
    WindowPlaces p = placeWindows(c.screen, 640, 480, 528, 640, 480);
    EXPECT_EQ(p.console, c.console) << c.what;
    EXPECT_EQ(p.display, c.display) << c.what;
  }
}

}  // namespace
