// The one window's layout: the console's pane at the left, the picture in
// the rest with its aspect kept; and where the window opens.
#include <gtest/gtest.h>

#include <sstream>

#include "support/pane_layout.h"

// Compares the rectangles from layOutPane and placeOneWindow with tables of expected ones. The two
// operators let EXPECT_EQ compare and print a PlaceRect, and stand outside the unnamed namespace
// so that gtest's templates find them by the argument's type. Each table row carries a description
// that is printed when it fails.
static bool operator==(const PlaceRect &a, const PlaceRect &b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
static std::ostream &operator<<(std::ostream &o, const PlaceRect &r) {
  return o << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

namespace {

TEST(PaneLayout, ThePaneAtTheLeftThePictureLetterboxedInTheRest) {
  // A pane whose lines need 528 pixels, a 640 x 480 picture unless said.
  const struct {
    const char *what;
    int w, h;
    bool paneShown;
    int pictureW, pictureH;
    // The pane and the area split the window's width, and the picture is centred inside the area.
    // At 700 x 400 the pane gets 700 - 320 = 380, the picture is 320 x 240 and its top is (400 -
    // 240) / 2 = 80. A window 300 wide has no 320 to spare, so the pane takes 300 / 3 = 100 and
    // the picture shrinks to 200 x 150.
    PlaceRect pane, area, picture;
  } cases[] = {
      {"as it opens: the picture 1:1 beside the pane", 1168, 480, true, 640, 480,
       {0, 0, 528, 480}, {528, 0, 640, 480}, {528, 0, 640, 480}},
      {"higher: bars above and below", 1168, 600, true, 640, 480,
       {0, 0, 528, 600}, {528, 0, 640, 600}, {528, 60, 640, 480}},
      {"wider: bars at the sides, the pane as it was", 1600, 480, true, 640, 480,
       {0, 0, 528, 480}, {528, 0, 1072, 480}, {744, 0, 640, 480}},
      {"narrow: the pane gives way to the smallest picture's width", 700, 400, true, 640, 480,
       {0, 0, 380, 400}, {380, 0, 320, 400}, {380, 80, 320, 240}},
      {"very narrow: the pane keeps a third", 300, 400, true, 640, 480,
       {0, 0, 100, 400}, {100, 0, 200, 400}, {100, 125, 200, 150}},
      {"full screen: the pane hidden, the picture over the whole", 1920, 1080, false, 640, 480,
       {0, 0, 0, 1080}, {0, 0, 1920, 1080}, {240, 0, 1440, 1080}},
      {"a wide picture", 1328, 480, true, 1600, 900,
       {0, 0, 528, 480}, {528, 0, 800, 480}, {528, 15, 800, 450}},
      {"no picture yet: all the rest", 1168, 480, true, 0, 0,
       {0, 0, 528, 480}, {528, 0, 640, 480}, {528, 0, 640, 480}},
      {"a window of nothing", 0, 0, true, 640, 480, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    const PaneLayout l = layOutPane(c.w, c.h, 528, c.paneShown, c.pictureW, c.pictureH);
    EXPECT_EQ(l.pane, c.pane) << c.what;
    EXPECT_EQ(l.area, c.area) << c.what;
    EXPECT_EQ(l.picture, c.picture) << c.what;
  }
}

TEST(PaneLayout, TheWindowOpensAsWideAsThePaneAndTheDisplayBesideIt) {
  const struct {
    const char *what;
    PlaceRect screen;
    int pictureW, pictureH;
    // 528 + 640 = 1168 wide gives x = (1920 - 1168) / 2 = 376, and the second screen adds its own
    // left edge, 1920. In the last row 976 - 528 leaves the picture 448, so its height is 448 x
    // 768 / 1024 = 336.
    PlaceRect window;
  } cases[] = {
      {"room for both: centred", {0, 0, 1920, 1080}, 640, 480, {376, 300, 1168, 480}},
      {"a second screen to the right", {1920, 0, 1920, 1080}, 640, 480, {2296, 300, 1168, 480}},
      {"a picture larger than the screen leaves: smaller, its aspect kept", {0, 0, 1024, 768}, 1024, 768,
       {24, 216, 976, 336}},
  };
  for (const auto &c : cases) EXPECT_EQ(placeOneWindow(c.screen, 528, c.pictureW, c.pictureH), c.window) << c.what;
}

}  // namespace
