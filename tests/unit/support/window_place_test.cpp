// Where the console and display windows open, by screen size.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support/window_place.h"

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
      {"896 wide: room beside the narrowest console for just the smallest display, still side by side",
       {0, 0, 896, 768}, {16, 144, 528, 480}, {560, 144, 320, 240}},
      {"800 wide: a half-size display over the console's upper right",
       {0, 0, 800, 600}, {80, 32, 640, 480}, {464, 32, 320, 240}},
      {"300 wide, narrower than the smallest display: it starts at the screen's left edge",
       {100, 0, 300, 600}, {116, 32, 268, 480}, {100, 32, 320, 240}},
      {"a panel above: below it, with room for title bars, the display within the screen's height",
       {0, 40, 1920, 500}, {331, 72, 640, 480}, {987, 72, 602, 452}},
  };
  for (const auto &c : cases) {
    WindowPlaces p = placeWindows(c.screen, 640, 480, 528, 640, 480);
    EXPECT_EQ(p.console, c.console) << c.what;
    EXPECT_EQ(p.display, c.display) << c.what;
  }
}

// When the display opens the console has its size: it moves, the display
// takes the largest window of the picture's aspect beside it.
TEST(WindowPlace, ALargePictureGetsTheLargestWindowBesideTheConsole) {
  const struct {
    const char *what;
    PlaceRect screen;
    int consoleW, pictureW, pictureH;
    PlaceRect console, display;
  } cases[] = {
      {"native on 1920 x 1080", {0, 0, 1920, 1080}, 640, 1440, 1080, {16, 78, 640, 480}, {672, 78, 1232, 924}},
      {"2880 x 2160 on 1920 x 1080", {0, 0, 1920, 1080}, 640, 2880, 2160, {16, 78, 640, 480}, {672, 78, 1232, 924}},
      {"native on 1024 x 768", {0, 0, 1024, 768}, 528, 1024, 768, {16, 144, 528, 480}, {560, 144, 448, 336}},
      {"2880 x 2160 on 1024 x 768", {0, 0, 1024, 768}, 528, 2880, 2160, {16, 144, 528, 480}, {560, 144, 448, 336}},
      {"16:9 keeps its aspect", {0, 0, 1920, 1080}, 640, 3840, 2160, {16, 193, 640, 480}, {672, 193, 1232, 693}},
      {"a small picture beside the console where 640 x 480 is not", {0, 0, 800, 600}, 528, 160, 120,
       {48, 60, 528, 480}, {592, 60, 160, 120}},
      {"a tall picture: as high as the screen allows", {0, 0, 1920, 1080}, 640, 16, 8192,
       {631, 32, 640, 480}, {1287, 32, 2, 1032}},
  };
  for (const auto &c : cases) {
    WindowPlaces p = placeWindows(c.screen, c.consoleW, 480, c.consoleW, c.pictureW, c.pictureH);
    EXPECT_EQ(p.console, c.console) << c.what;
    EXPECT_EQ(p.display, c.display) << c.what;
  }
}

// On every screen wide enough for both, whatever the picture: both on the
// screen, the console left of the display, the display no larger than
// the picture and of its aspect.
TEST(WindowPlace, NeverOverlappingNorOffTheScreen) {
  const PlaceRect screens[] = {{0, 0, 1920, 1080}, {0, 0, 1280, 1024}, {0, 0, 1024, 768},
                               {0, 0, 2560, 1440}, {0, 0, 3840, 2160}, {1920, 24, 1366, 744}};
  const int pictures[][2] = {{640, 480}, {1440, 1080}, {2880, 2160}, {3840, 2160}, {1001, 751}, {8192, 16},
                             {16, 8192}, {16, 16}, {8192, 8192}};
  for (const PlaceRect &s : screens)
    for (const auto &pic : pictures)
      for (int consoleW : {528, 640}) {
        const WindowPlaces p = placeWindows(s, consoleW, 480, 528, pic[0], pic[1]);
        const PlaceRect &c = p.console, &d = p.display;
        std::ostringstream what;
        what << "screen " << s << ", picture " << pic[0] << "x" << pic[1] << ": console " << c << ", display " << d;
        EXPECT_TRUE(c.x >= s.x && c.y >= s.y && c.x + c.w <= s.x + s.w && c.y + c.h <= s.y + s.h) << what.str();
        EXPECT_TRUE(d.x >= s.x && d.y >= s.y && d.x + d.w <= s.x + s.w && d.y + d.h <= s.y + s.h) << what.str();
        EXPECT_LE(c.x + c.w + kPlaceGap, d.x) << what.str();
        EXPECT_TRUE(d.w >= 1 && d.h >= 1 && d.w <= pic[0] && d.h <= pic[1]) << what.str();
        // The aspect, to within the rounding down of one side.
        EXPECT_LE(std::abs(double(d.w) / d.h - double(pic[0]) / pic[1]), double(pic[0]) / pic[1] / std::min(d.w, d.h) + 1e-9)
            << what.str();
      }
}

}  // namespace
