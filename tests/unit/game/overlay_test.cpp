// The text over the picture: F1 shows and hides the key help, Escape hides
// it; the frame rate, "Paused" and the crosshair only as the settings
// file asks.
#include <gtest/gtest.h>

#include <string>

#include "game/3dmain.h"
#include "backend/headless.h"
#include "../settings_support.h"
#include "game/winstuff.h"

namespace {

struct OverlayTest : ::testing::Test {
  void SetUp() override { UseKeys = 1; }
  void TearDown() override {
    UseKeys = 0;
    UseKeyPlaces(originalKeyPlaces());
    KeyHelp = 0;
    paused = 0;
    keys[VK_F1] = keys[VK_ESCAPE] = 0;
    dt3 = 0;
    oldframeCount = 0;
  }
  // One frame's part: the keys, then the text.
  void frame(int key = 0) {
    if (key) keys[key] = 1;
    HelpKeys();
    ShowOverlay();
  }
  bool helpShown() { return headless::overlay().panel.find("F1 or Escape") != std::string::npos; }
};

TEST_F(OverlayTest, F1ShowsAndHidesTheKeyHelpEscapeHidesIt) {
  struct Step {
    int key;
    bool shown;
  } steps[] = {{0, false}, {VK_F1, true}, {0, true}, {VK_F1, false}, {VK_ESCAPE, false},
               {VK_F1, true}, {VK_ESCAPE, false}};
  for (const Step &st : steps) {
    frame(st.key);
    EXPECT_EQ(helpShown(), st.shown) << "key " << st.key;
    EXPECT_EQ(keys[VK_F1] + keys[VK_ESCAPE], 0) << "each acts once per key-down";
  }
}

TEST_F(OverlayTest, FrameRateAndPauseOnlyAsTheSettingsAsk) {
  paused = 1;
  dt3 = 1.0;
  oldframeCount = 57;
  frame();
  EXPECT_EQ(headless::overlay().corner, "");
  EXPECT_EQ(headless::overlay().top, "");

  ConfiguredFile f("show_fps = yes\nshow_pause = yes\n");
  frame();
  EXPECT_EQ(headless::overlay().corner, "57 FPS");
  EXPECT_EQ(headless::overlay().top, "Paused");
  EXPECT_EQ(headless::overlay().centre, "") << "the middle, where the object followed is, stays clear";
  paused = 0;
  dt3 = 0;  // no whole second counted yet
  frame();
  EXPECT_EQ(headless::overlay().corner, "");
  EXPECT_EQ(headless::overlay().top, "");
}

// The crosshair only as the settings file asks, and then only in the
// cockpit view.
TEST_F(OverlayTest, CrosshairInTheCockpitViewOnlyAsTheSettingsAsk) {
  const int view = Camera.flag;
  struct Step {
    bool setting;
    int view;
    bool shown;
  } steps[] = {{false, kRoleCockpitCamera, false},
               {true, kRoleChaseCamera, false},
               {true, kRoleCockpitCamera, true},
               {true, kRoleChaseCamera, false}};
  for (const Step &st : steps) {
    ConfiguredFile f(st.setting ? "crosshair = yes\n" : "");
    Camera.flag = st.view;
    frame();
    EXPECT_EQ(headless::overlay().crosshair, st.shown) << "setting " << st.setting << " view " << st.view;
  }
  Camera.flag = view;
  frame();
}

// Until Caps Lock the picture says how to play in its middle, "Paused"
// staying at its top.
TEST_F(OverlayTest, TheGateIsShownUntilCapsLock) {
  const std::string gate = "Press Caps Lock to play. Any other key quits.";
  UseKeys = 0;
  frame();
  EXPECT_EQ(headless::overlay().centre, gate);
  ConfiguredFile f("show_pause = yes\n");
  paused = 1;
  frame();
  EXPECT_EQ(headless::overlay().centre, gate);
  EXPECT_EQ(headless::overlay().top, "Paused");
  UseKeys = 1;
  frame();
  EXPECT_EQ(headless::overlay().centre, "");
  EXPECT_EQ(headless::overlay().top, "Paused");
}

// The key help names the keys where the settings put them, and as they
// always were without settings.
TEST_F(OverlayTest, TheKeyHelpShowsTheKeysAsSet) {
  frame(VK_F1);
  const std::string original = headless::overlay().panel;
  EXPECT_NE(original.find("\nQ, F2          quit\n"), std::string::npos) << original;
  EXPECT_NE(original.find("\nArrow keys     nose up"), std::string::npos) << original;
  EXPECT_NE(original.find("\nSpace / Enter  single shot"), std::string::npos) << original;
  EXPECT_EQ(original.find('?'), std::string::npos) << original;
  EXPECT_NE(original.find("\nY              take over"), std::string::npos) << "a row after one of four lines\n"
                                                                          << original;
  size_t start = 0;
  for (size_t end; (end = original.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 58u) << "as wide as its title line: " << original.substr(start, end - start);
  KeyPlaces places = originalKeyPlaces();
  places[kKeyForward] = 'W';
  places[kKeyAttitude5] = 'S';
  places[kKeyNoseUp] = VK_NUMPAD0 + 8;
  places[kKeyFire] = VK_CONTROL;
  places[kKeyFinerSteps] = VK_SPACE;
  places[kKeyHelp] = VK_F1 + 2;  // F3
  UseKeyPlaces(places);
  frame(VK_F1);  // closes it
  frame(VK_F1);  // shows it again, as set now
  const std::string moved = headless::overlay().panel;
  for (const char *line : {"F3 or Escape closes this\n", "\nW / Z          forward", "\nR T E F S      fixed",
                           "\nKeypad 8 Down Left Right  nose up", "\nShift Space M  larger",
                           "\nCtrl / Enter   single shot"})
    EXPECT_NE(moved.find(line), std::string::npos) << line << " in\n" << moved;
}

}  // namespace
