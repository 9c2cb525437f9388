// The windows' places kept between runs: written and read back, a damaged
// or foreign file refused whole, and a place fitted to a smaller screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "../scratch_support.h"
#include "support/window_state.h"

namespace {

bool operator==(const PlaceRect &a, const PlaceRect &b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(WindowState, ThePathFromTheStateFolderElseHome) {
  EXPECT_EQ(windowStatePath("/state", "/home/p"), "/state/skyvex/window");
  EXPECT_EQ(windowStatePath("state", "/home/p"), "/home/p/.local/state/skyvex/window");
  EXPECT_EQ(windowStatePath(nullptr, "/home/p"), "/home/p/.local/state/skyvex/window");
  EXPECT_EQ(windowStatePath("", "home"), "");
}

TEST(WindowState, WrittenIntoFoldersMadeForItAndReadBack) {
  ScratchFolder folder;
  const std::string path = folder.path + "/state/skyvex/window";
  WindowState s;
  s.hasConsole = s.hasDisplay = true;
  s.console = {-40, 10, 600, 480};
  s.display = {700, 32, 1000, 500};
  s.hasWindow = true;
  s.window = {20, 40, 1168, 480};
  s.fullscreen = true;
  std::string problem;
  ASSERT_TRUE(saveWindowState(path, s, &problem)) << problem;
  WindowState back;
  ASSERT_TRUE(loadWindowState(path, &back, &problem)) << problem;
  EXPECT_TRUE(back.hasConsole && back.hasDisplay && back.fullscreen);
  EXPECT_TRUE(back.console == s.console);
  EXPECT_TRUE(back.display == s.display);
  EXPECT_TRUE(back.hasWindow && back.window == s.window);
  // A console alone, the display never opened.
  WindowState consoleOnly;
  consoleOnly.hasConsole = true;
  consoleOnly.console = {1, 2, 3, 4};
  ASSERT_TRUE(parseWindowState(windowStateText(consoleOnly), &back));
  EXPECT_TRUE(back.hasConsole && !back.hasDisplay && !back.hasWindow && !back.fullscreen);
  // No file: no state, and nothing to say.
  EXPECT_FALSE(loadWindowState(folder.path + "/none", &back, &problem));
  EXPECT_EQ(problem, "");
}

TEST(WindowState, ADamagedOrForeignFileIsRefusedWhole) {
  const std::string good = "skyvex window 1\nconsole 10 20 640 480\ndisplay 700 20 640 480\nfullscreen no\n";
  WindowState s;
  ASSERT_TRUE(parseWindowState(good, &s));
  const char *bad[] = {
      "",
      "[Window]\nconsole 10 20 640 480\n",                          // another program's
      "skyvex window 2\nconsole 10 20 640 480\n",                   // a later form
      "skyvex window 1\nconsole 10 20 640\n",                       // cut short
      "skyvex window 1\nconsole 10 20 640 480 5\n",                 // too much
      "skyvex window 1\nconsole 10 20 0 480\n",                     // no size
      "skyvex window 1\ndisplay 10 20 640 99999\n",                 // beyond the window system
      "skyvex window 1\nconsole 10 20 640 480\nconsole 1 2 3 4\n",  // twice
      "skyvex window 1\nwindow 10 20 1168 480\nwindow 1 2 3 4\n",
      "skyvex window 1\nwindow 10 20 0 480\n",
      "skyvex window 1\nfullscreen maybe\n",
      "skyvex window 1\nsize 640 480\n",
  };
  for (const char *text : bad) {
    WindowState kept = s;
    EXPECT_FALSE(parseWindowState(text, &kept)) << text;
    EXPECT_TRUE(kept.console == s.console) << text;
  }
  // As a file: one line naming it.
  ScratchFolder folder;
  const std::string path = folder.path + "/window";
  std::ofstream(path) << "skyvex window 1\nconsole ten\n";
  std::string problem;
  EXPECT_FALSE(loadWindowState(path, &s, &problem));
  EXPECT_EQ(problem, path + " is not a window state this program wrote, or is damaged; "
                            "the windows open at their usual places");
  // A folder where the file should be is neither read nor written.
  mkdir((folder.path + "/folder").c_str(), 0755);
  EXPECT_FALSE(loadWindowState(folder.path + "/folder", &s, &problem));
  EXPECT_NE(problem, "");
  EXPECT_FALSE(saveWindowState(folder.path + "/folder", s, &problem));
  EXPECT_NE(problem, "");
}

TEST(WindowState, APlaceIsFittedToTheScreen) {
  const PlaceRect screen = {0, 0, 1280, 1024};
  struct Case {
    PlaceRect remembered, want;
  } cases[] = {
      {{100, 50, 640, 480}, {100, 50, 640, 480}},  // fits: as it was
      {{640, 544, 640, 480}, {640, 544, 640, 480}},  // to the screen's corner, as the user put it
      // Larger than the screen: room for the frame at the sides, above and below.
      {{100, 50, 2000, 1500}, {kPlaceGap, 0, 1280 - 2 * kPlaceGap, 1024 - kPlaceTop - kPlaceGap}},
      // Off the right and the bottom, off the left and the top.
      {{1000, 900, 640, 480}, {1280 - kPlaceGap - 640, 1024 - kPlaceGap - kPlaceTop - 480, 640, 480}},
      {{-300, -20, 640, 480}, {0, 0, 640, 480}},
  };
  for (const Case &c : cases) {
    const PlaceRect got = fitRemembered(c.remembered, screen);
    EXPECT_TRUE(got == c.want) << c.remembered.x << "," << c.remembered.y << " " << c.remembered.w << "x"
                               << c.remembered.h << " gave " << got.x << "," << got.y << " " << got.w << "x"
                               << got.h;
  }
  // A second screen to the right keeps its own offsets.
  const PlaceRect right = {1280, 0, 1024, 768};
  EXPECT_TRUE(fitRemembered({1300, 10, 640, 480}, right) == (PlaceRect{1300, 10, 640, 480}));
}

}  // namespace
