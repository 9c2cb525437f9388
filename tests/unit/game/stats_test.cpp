// The statistics window and the I and H reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/3dmain.h"
#include "backend/headless.h"
#include "game/land.h"
#include "game/winstuff.h"

namespace {

// Checks how FrameTimeStep closes a timing window and how StatsReports prints the figures kept
// from one. The tests write the game's global counters directly, make the call, then read back
// either the globals or the text calls recorded by the headless backend. Those globals outlive a
// test, so the tests set the values they check themselves; the fixture resets just the keys and
// the recorded text, which keeps one report's lines from mixing with another's.
struct Stats : ::testing::Test {
  void SetUp() override {
    std::memset(keys, 0, sizeof keys);
    headless::textCalls().clear();
  }
  std::string line(size_t i) { return headless::textCalls().at(i).text; }
};

TEST_F(Stats, WindowOfOneAndAQuarterSecondsWithSixtyFrames) {
  paused = 0;
  dt = dt2 = 0;
  frameCount = 60;
  TryCount = 7200;
  AttCount = 9000;
  // Puts the start of the window 1.25 s in the past, so 60 frames give 60 / 1.25 = 48 a second.
  // The exact 1.25 expected below needs a clock that stands still between this read and the step.
  startime = MsClock() - 1250;
  FrameTimeStep();
  EXPECT_EQ(oldframeCount, 48);
  EXPECT_EQ(OldTryCount, 7200);
  EXPECT_EQ(AttOld, 9000);
  EXPECT_EQ(TryCount, 0);
  EXPECT_DOUBLE_EQ(dt3, 1.25);
}

TEST_F(Stats, RollOverAtOneSecondWithTheRateTruncated) {
  // Window length in ms, frames in it: whether it rolls over, and the
  // frame rate kept (frames / seconds, truncated).
  const struct {
    int ms, frames;
    bool rolls;
    int rate;
  } cases[] = {
      {999, 60, false, 0}, {1000, 60, true, 60}, {1600, 30, true, 18}};
  for (const auto &c : cases) {
    paused = 0;
    dt = dt2 = 0;
    oldframeCount = oldthingc = orthingc = 0;
    frameCount = c.frames;
    thingcount = 3 * c.frames, rthing = c.frames;
    TryCount = 7200, AttCount = 9000;
    startime = MsClock() - uint32_t(c.ms);
    FrameTimeStep();
    SCOPED_TRACE(std::to_string(c.ms) + " ms");
    // 30 frames in 1.6 s are 18.75 a second, kept as 18. The 999 ms case leaves the 0 set above.
    EXPECT_EQ(oldframeCount, c.rate);
    EXPECT_EQ(frameCount, c.rolls ? 0 : c.frames);
    EXPECT_EQ(thingcount, c.rolls ? 0 : 3 * c.frames);
    EXPECT_EQ(oldthingc, c.rolls ? 3 * c.frames : 0);
    EXPECT_EQ(rthing, c.rolls ? 0 : c.frames);
    EXPECT_EQ(orthingc, c.rolls ? c.frames : 0);
    EXPECT_EQ(TryCount, c.rolls ? 0 : 7200);
    EXPECT_EQ(AttCount, c.rolls ? 0 : 9000);
    EXPECT_DOUBLE_EQ(dt2, c.rolls ? 0.0 : c.ms / 1000.0);
    // These three are not cleared per case, so their values are known only after a roll-over.
    if (c.rolls) {
      EXPECT_EQ(OldTryCount, 7200);
      EXPECT_EQ(AttOld, 9000);
      EXPECT_DOUBLE_EQ(dt3, c.ms / 1000.0);
    }
  }
}

TEST_F(Stats, ReportLines) {
  Camera.next = nullptr;
  Camera.x = 1024, Camera.y = 300, Camera.z = 1192, Camera.yaw = 16384, Camera.pitch = 0, Camera.roll = 0;
  frameCount = 30, dt2 = 0.5;
  AttOld = 100, OldTryCount = 90, oldframeCount = 60, dt3 = 1.0, oldthingc = 660, orthingc = 120;
  keys['I'] = 1;
  StatsReports();
  ASSERT_EQ(headless::textCalls().size(), 9u);
  EXPECT_EQ(line(0), "Camera X: 1024.000000,Y: 300.000000,Z: 1192.000000,");
  EXPECT_EQ(line(1), "Camera Yaw: 16384.000000,Pitch: 0.000000,Roll: 0.000000");
  EXPECT_EQ(line(2), "Frame: 30 FPS: 60.000000");
  EXPECT_EQ(line(3), "Attempts: 100 Drew: 90f");
  EXPECT_EQ(line(4), "Tris/Sec : 1.500000");
  EXPECT_EQ(line(5), "For 60fps: 1.500000");
  // The last two figures are per frame of the kept window: 660 / 60 = 11 and 120 / 60 = 2.
  EXPECT_EQ(line(8), "Num Frames: 60 Things: 660 Rendered 120 T/f: 11.000000 RT/f: 2.000000");
}

TEST_F(Stats, PatchMapRowsArePatchRowsOfThirtyTwo) {
  // Patch i * 32 + j is row i, column j: patches 1 and 32 (the mirror
  // images of each other) land in different rows.
  for (int i = 0; i < NUMPATCHES; i++) land[i].rendered = 0;
  land[1].rendered = 1;
  land[32].rendered = 2;
  // Patch 127, the last column of row 3. Its row is text call 4, because call 0 comes before the
  // 32 rows.
  land[3 * 32 + 31].rendered = 1;
  keys['H'] = 1;
  StatsReports();
  ASSERT_EQ(headless::textCalls().size(), 33u);
  EXPECT_EQ(line(1), "01" + std::string(30, '0'));
  EXPECT_EQ(line(2), "2" + std::string(31, '0'));
  EXPECT_EQ(line(4), std::string(31, '0') + "1");
}

TEST_F(Stats, PatchMapShowsOnePatchDrawnAsTwo) {
  for (int i = 0; i < NUMPATCHES; i++) land[i].rendered = 0;
  land[0].rendered = 2;
  keys['H'] = 1;
  StatsReports();
  ASSERT_EQ(headless::textCalls().size(), 33u);
  EXPECT_EQ(line(0), "");
  EXPECT_EQ(line(1), "2" + std::string(31, '0'));
  for (size_t i = 2; i < 33; i++) EXPECT_EQ(line(i), std::string(32, '0'));
}

}  // namespace
