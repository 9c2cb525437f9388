// The text over the picture: F1 shows and hides the key help, Escape hides
// it; the frame rate and "Paused" only as the settings file asks.
#include <gtest/gtest.h>

#include <string>

#include "game/3dmain.h"
#include "backend/headless.h"
#include "../settings_support.h"
#include "game/winstuff.h"

namespace {

struct OverlayTest : ::testing::Test {
  void TearDown() override {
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
  EXPECT_EQ(headless::overlay().centre, "");

  ConfiguredFile f("show_fps = yes\nshow_pause = yes\n");
  frame();
  EXPECT_EQ(headless::overlay().corner, "57 FPS");
  EXPECT_EQ(headless::overlay().centre, "Paused");
  paused = 0;
  dt3 = 0;  // no whole second counted yet
  frame();
  EXPECT_EQ(headless::overlay().corner, "");
  EXPECT_EQ(headless::overlay().centre, "");
}

}  // namespace
