// The statistics window and the I and H reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "3dmain.h"
#include "backend/headless.h"
#include "land.h"
#include "winstuff.h"

namespace {

// Feeds hand-set counters to the statistics code and checks the totals it keeps and the text it
// prints. The suite set-up makes the window and the patches only where they are missing, so it can
// follow another set-up. Keys and recorded text calls are cleared before each test, because a
// report is asked for by key and read back by its place in that record.
struct Stats : ::testing::Test {
  static void SetUpTestSuite() {
    headless::config().echoConsole = false;
    if (!mainhwnd) StartWindow(nullptr, SW_SHOWNORMAL);
    if (!land) land = new land_t[NUMPATCHES];
  }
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
  // With the start put 1250 ms back, 60 frames come to 60 / 1.25 = 48 a second.
  startime = MsClock() - 1250;
  FrameTimeStep();
  EXPECT_EQ(oldframeCount, 48);
  EXPECT_EQ(OldTryCount, 7200);
  EXPECT_EQ(AttOld, 9000);
  EXPECT_EQ(TryCount, 0);
  EXPECT_DOUBLE_EQ(dt3, 1.25);
}

TEST_F(Stats, ReportLines) {
  Camera.next = nullptr;
  Camera.x = 1024, Camera.y = 300, Camera.z = 1192, Camera.yaw = 16384;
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
  // Over 60 frames, 660 things make 11 a frame and 120 rendered make 2.
  EXPECT_EQ(line(8), "Num Frames: 60 Things: 660 Rendered 120 T/f: 11.000000 RT/f: 2.000000");
}

TEST_F(Stats, PatchMapShowsOnePatchDrawnAsTwo) {
  for (int i = 0; i < NUMPATCHES; i++) land[i].rendered = 0;
  land[0].rendered = 2;
  keys['H'] = 1;
  StatsReports();
  // One empty line, then 32 rows of 32 digits; land[0] is the first digit of the first row.
  ASSERT_EQ(headless::textCalls().size(), 33u);
  EXPECT_EQ(line(0), "");
  EXPECT_EQ(line(1), "2" + std::string(31, '0'));
  for (size_t i = 2; i < 33; i++) EXPECT_EQ(line(i), std::string(32, '0'));
}

}  // namespace
