// The near-plane cut of landscape triangles.
#include <gtest/gtest.h>

#include <string>

#include "game/3dmain_clip.h"
#include "../land_support.h"

namespace {

using namespace landtest;

// Camera-space corners: x -3, 3, 0 and y -1, -1, 2. A corner is behind at
// z -1 and in front at z 7, so every cut lands a quarter of the way from
// the corner behind to the one in front: a cut measured from the wrong
// end shows.
const float kX[3] = {-3, 3, 0}, kY[3] = {-1, -1, 2};
const float kBehind = -1, kFront = 7;
const float kR[3] = {10, 90, 200}, kG[3] = {20, 60, 100}, kB[3] = {0, 40, 250};
const float kEyeX = 100, kEyeY = 50, kEyeZ = 200;

struct Clip : ::testing::Test {
  Matrix rot;
  GrVertex bad[3], old[3];
  void SetUp() override {
    Camzoomx = Camzoomy = 100;
    wHWidth = 320, wHHeight = 240;
    MatMakeIdent(rot);
    AttCount = TryCount = 10;
  }
  // Corner c at camera depth z: its world record sits at eye + camera
  // position; its screen position is nonsense, as it is behind the eye.
  void Corners(const float z[3]) {
    for (int c = 0; c < 3; c++) {
      old[c] = GrVertex{};
      old[c].x = kEyeX + kX[c], old[c].y = kEyeY + kY[c], old[c].z = kEyeZ + z[c];
      bad[c] = GrVertex{};
      bad[c].x = 9999, bad[c].y = -9999, bad[c].z = z[c];
      bad[c].ooz = bad[c].oow = 1 / z[c];
      bad[c].r = kR[c], bad[c].g = kG[c], bad[c].b = kB[c], bad[c].a = 255;
    }
  }
  int Draw() {
    return MyDrawTriangleTooClose(bad[0], bad[1], bad[2], old[0], old[1], old[2], rot, kEyeX,
                                  kEyeY, kEyeZ);
  }
  // The point on the plane on the edge from corner `behind` to corner
  // `front`: a quarter of the way (exact in float for these values).
  static float Quarter(const float *k, int behind, int front) {
    return k[behind] + (k[front] - k[behind]) / 4;
  }
  static void ExpectCut(const GrVertex &v, int behind, int front, const std::string &what) {
    EXPECT_EQ(v.x, Quarter(kX, behind, front) * 100 + 320) << what;
    EXPECT_EQ(v.y, Quarter(kY, behind, front) * 100 + 240) << what;
    EXPECT_EQ(v.z, 1.0f) << what;
    EXPECT_EQ(v.ooz, 1.0f) << what;
    EXPECT_EQ(v.oow, 1.0f) << what;
    EXPECT_EQ(v.r, Quarter(kR, behind, front)) << what;
    EXPECT_EQ(v.g, Quarter(kG, behind, front)) << what;
    EXPECT_EQ(v.b, Quarter(kB, behind, front)) << what;
    EXPECT_EQ(v.a, 255.0f) << what;
  }
};

TEST_F(Clip, NothingBehindDrawsAsIsAndAllBehindDrawsNothing) {
  const float front[3] = {3, 1, 2};  // z exactly 1 is in front
  Corners(front);
  {
    Recorder rec;
    EXPECT_EQ(Draw(), 1);
    ASSERT_EQ(rec.tris.size(), 1u);
    for (int c = 0; c < 3; c++) EXPECT_TRUE(Same(rec.tris[0].v[c], bad[c]));
    EXPECT_EQ(AttCount, 10);
    EXPECT_EQ(TryCount, 10);
  }
  const float behind[3] = {-1, 0.999f, 0};
  Corners(behind);
  Recorder rec;
  EXPECT_EQ(Draw(), 0);
  EXPECT_TRUE(rec.tris.empty());
  EXPECT_EQ(AttCount, 10);
  EXPECT_EQ(TryCount, 9);
}

TEST_F(Clip, OneBehindBecomesTwoTrianglesOnThePlane) {
  // The corner behind goes last; the two in front keep their cyclic order.
  const struct {
    int behind, f0, f1;
  } cases[] = {{2, 0, 1}, {0, 1, 2}, {1, 2, 0}};
  for (const auto &c : cases) {
    std::string what = "corner " + std::to_string(c.behind + 1) + " behind";
    float z[3] = {kFront, kFront, kFront};
    z[c.behind] = kBehind;
    Corners(z);
    AttCount = TryCount = 10;
    Recorder rec;
    EXPECT_EQ(Draw(), 1);
    ASSERT_EQ(rec.tris.size(), 2u) << what;
    const Tri &t1 = rec.tris[0], &t2 = rec.tris[1];
    EXPECT_TRUE(Same(t1.v[0], bad[c.f0])) << what;
    EXPECT_TRUE(Same(t1.v[1], bad[c.f1])) << what;
    ExpectCut(t1.v[2], c.behind, c.f0, what);
    EXPECT_TRUE(Same(t2.v[0], bad[c.f1])) << what;
    ExpectCut(t2.v[1], c.behind, c.f0, what);
    ExpectCut(t2.v[2], c.behind, c.f1, what);
    EXPECT_EQ(AttCount, 11) << what;
    EXPECT_EQ(TryCount, 11) << what;
  }
}

TEST_F(Clip, TwoBehindBecomeOneTriangleOnThePlane) {
  // The two behind go first, in cyclic order; the one in front stays.
  const struct {
    int b0, b1, front;
  } cases[] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  for (const auto &c : cases) {
    std::string what = "corner " + std::to_string(c.front + 1) + " in front";
    float z[3] = {kBehind, kBehind, kBehind};
    z[c.front] = kFront;
    Corners(z);
    Recorder rec;
    EXPECT_EQ(Draw(), 1);
    ASSERT_EQ(rec.tris.size(), 1u) << what;
    ExpectCut(rec.tris[0].v[0], c.b0, c.front, what);
    ExpectCut(rec.tris[0].v[1], c.b1, c.front, what);
    EXPECT_TRUE(Same(rec.tris[0].v[2], bad[c.front])) << what;
    EXPECT_EQ(AttCount, 10);
    EXPECT_EQ(TryCount, 10);
  }
}

TEST_F(Clip, CutIsPlacedFromTheWorldRecordsSeenByTheCamera) {
  // A half turn about y: the camera sees world offset (x, y, z) at about
  // (-x, y, -z). The world records are the only place the positions exist.
  MatMakeYRot(rot, 16384);
  const float z[3] = {kBehind, kBehind, kFront};
  Corners(z);
  for (int c = 0; c < 3; c++) {
    old[c].x = kEyeX - kX[c];
    old[c].z = kEyeZ - z[c];
  }
  Recorder rec;
  Draw();
  ASSERT_EQ(rec.tris.size(), 1u);
  const GrVertex &p = rec.tris[0].v[0];
  EXPECT_NEAR(p.x, Quarter(kX, 0, 2) * 100 + 320, 0.07);
  EXPECT_NEAR(p.y, Quarter(kY, 0, 2) * 100 + 240, 0.07);
  EXPECT_EQ(p.oow, 1.0f);
  // Snapped to 1/16 pixel.
  EXPECT_EQ(p.x * 16, float(int(p.x * 16)));
  EXPECT_EQ(p.y * 16, float(int(p.y * 16)));
}

}  // namespace
