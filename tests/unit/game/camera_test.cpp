// The camera: projection, view rotation, footprint and its edge lines.
#include <gtest/gtest.h>

#include <cmath>

#include "../land_support.h"

namespace {

using namespace landtest;

struct CameraView : ::testing::Test {
  void SetUp() override {
    dist = 8192;
    Screen640();
    FreshFrame(0);
  }
  void TearDown() override { dist = 8192; }
  static bool Inside(float px, float pz) {
    for (int e = 0; e < 3; e++)
      if (!(Tridz[e] * px + Tridx[e] * pz < Trib[e])) return false;
    return true;
  }
  // Where the camera sees world point (x, y, z).
  static GrVertex Seen(float x, float y, float z) {
    GrVertex v{};
    v.x = x - Camera.x, v.y = y - Camera.y, v.z = z - Camera.z;
    PointMatMult(&v, &v, rotc);
    return v;
  }
};

TEST_F(CameraView, ProjectionHasSquarePixelsAt640By480) {
  EXPECT_EQ(Camzoomx, gfov * 320);
  EXPECT_EQ(Camzoomy, gfov * 240 * (640.0f / 480.0f));
  EXPECT_NEAR(Camzoomx, Camzoomy, 1e-3);
  EXPECT_NEAR(gfov, 1 + std::sqrt(2.0), 1e-6);
  EXPECT_EQ(Camera.zoomx, Camzoomx);
}

TEST_F(CameraView, YawZeroLooksAlongZWithTheStartFootprint) {
  Pose(0, 500, 0, 0, 0);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(rotc[i][j], i == j ? 1.0f : 0.0f);
  EXPECT_EQ(Seen(0, 500, 100).z, 100.0f);

  const float t = -Sin[2048] / Cos[2048] * 8192;
  EXPECT_NEAR(t, -8192 * std::tan(M_PI / 8), 0.01);
  const float cx[3] = {0, t, -t}, cz[3] = {-450, 8192, 8192};
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(FoVTriT[c].x, cx[c]) << c;
    EXPECT_EQ(FoVTriT[c].z, cz[c]) << c;
  }
  EXPECT_EQ(Tridz[1], 0.0f);  // the far edge runs along x
  EXPECT_EQ(Tridx[1], -2 * t);
  EXPECT_TRUE(Inside(0, 1000));
  EXPECT_FALSE(Inside(0, 9000));
  EXPECT_FALSE(Inside(10000, 1000));
  EXPECT_FALSE(Inside(-10000, 1000));
  EXPECT_FALSE(Inside(0, -500));  // behind the footprint's back corner
  EXPECT_TRUE(Inside(0, -400));
}

TEST_F(CameraView, QuarterTurnLooksAlongX) {
  Pose(5000, 300, 7000, 8192, 0);
  GrVertex ahead = Seen(5100, 300, 7000);
  EXPECT_NEAR(ahead.z, 100, 1e-3);
  EXPECT_NEAR(ahead.x, 0, 1e-3);
  EXPECT_NEAR(FoVTriT[1].x, 5000 + 8192, 0.01);
  EXPECT_NEAR(FoVTriT[2].x, 5000 + 8192, 0.01);
  EXPECT_NEAR(FoVTriT[0].x, 5000 - 450, 0.01);
  EXPECT_TRUE(Inside(9000, 7000));
  EXPECT_FALSE(Inside(5000, 9000));
}

TEST_F(CameraView, PitchTurnsTheNoseDownAndTheFootprintIgnoresIt) {
  Pose(0, 500, 0, 0, 2048);
  GrVertex below = Seen(0, 0, 500);  // ahead and below the eye
  EXPECT_NEAR(below.x, 0, 1e-3);
  EXPECT_LT(std::fabs(below.y), 500 * 0.7f);  // nearer the centre than when level
  EXPECT_EQ(FoVTriT[1].z, 8192.0f);
}

TEST_F(CameraView, TurnedAndPitchedViewPlacesAPointWhereWorkedOut) {
  // The camera's orientation is roll, then pitch, then yaw; the view
  // undoes them in the other order. A point 100 ahead, 30 right and 20 up
  // of the eye, in the camera's own axes, has these world offsets (worked
  // out from the axes: yaw 8192 looks along +x with +z on the left, and
  // pitching 22.5 degrees down tips the forward axis down and the up axis
  // forward), and lands at x 320 + 320 gfov 30/100, y 240 + 320 gfov 20/100.
  const struct {
    float yaw, pitch, roll, dx, dy, dz;
  } cases[] = {
      {8192, 2048, 0, 100.0416f, -19.7908f, -30.0f},
      {4096, 30720, 2048, 71.4080f, 65.9460f, 43.0351f},  // nose up, rolled
  };
  for (const auto &c : cases) {
    Pose(1000, 500, 2000, c.yaw, c.pitch, c.roll);
    GrVertex v = Seen(1000 + c.dx, 500 + c.dy, 2000 + c.dz);
    EXPECT_NEAR(v.x, 30, 2e-3) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(v.y, 20, 2e-3) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(v.z, 100, 2e-3) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(wHWidth + Camzoomx * v.x / v.z, 551.76, 0.02);
    EXPECT_NEAR(wHHeight + Camzoomy * v.y / v.z, 394.51, 0.02);
  }
}

TEST_F(CameraView, DepthChangesOnlyAtTheNextFov) {
  dist = 8320;
  Pose(0, 500, 0, 0, 0);
  EXPECT_EQ(FoVTriT[1].z, 8192.0f);
  Camera.fov();
  Pose(0, 500, 0, 0, 0);
  EXPECT_EQ(FoVTriT[1].z, 8320.0f);
  EXPECT_TRUE(Inside(0, 8300));
}

TEST_F(CameraView, EveryPatchIsTestedFromTheCameraPosition) {
  Pose(12288, 900, 2000, 0, 0);
  Camera.CameraRender();
  EXPECT_EQ(land[16 * 32 + 2].rendered, 2);   // under the eye
  EXPECT_EQ(land[16 * 32 + 8].rendered, 1);   // ahead
  EXPECT_EQ(land[16 * 32 + 0].rendered, 0);   // behind
  EXPECT_EQ(land[30 * 32 + 4].rendered, 0);   // far to the side
}

TEST_F(CameraView, PrintStatsWritesPositionAndAngles) {
  entity_t e;
  e.x = 1024, e.y = 300, e.z = 1192, e.yaw = 16384;
  headless::textCalls().clear();
  e.PrintStats();
  ASSERT_EQ(headless::textCalls().size(), 2u);
  EXPECT_EQ(headless::textCalls()[0].text, "Camera X: 1024.000000,Y: 300.000000,Z: 1192.000000,");
  EXPECT_EQ(headless::textCalls()[1].text, "Camera Yaw: 16384.000000,Pitch: 0.000000,Roll: 0.000000");
}

}  // namespace
