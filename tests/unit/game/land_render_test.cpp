// Drawing the landscape patches: visibility, the once-per-frame vertex
// work, the landscape light, facing and the near-plane paths. Triangles
// are observed through the rasteriser's triangle listener.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../land_support.h"
#include "game/math3d.h"

namespace {

using namespace landtest;

// Patch 33 spans x and z from 768 to 1536; patch 34 lies next to it along z.
const int kP = 33;
const float kFar = 20000;  // an eye position far from both

struct LandRender : ::testing::Test {
  GrVertex saved[NUMVERTS];  // the shared landscape, put back at the end
  // Flat ground at height 0 with one colour, every vertex where the grid
  // puts it, and a fresh frame.
  void SetUp() override {
    std::memcpy(saved, Start, sizeof saved);
    Screen640();
    for (int v = 0; v < NUMVERTS; v++) {
      Start[v].x = float(v % GRIDVERTS * 192);
      Start[v].z = float(v / GRIDVERTS * 192);
      Start[v].y = 0;
      Start[v].r = 32, Start[v].g = 100, Start[v].b = 32;
    }
    FreshFrame(1.0);
    for (int p = 0; p < NUMPATCHES; p++) land[p].rendered = 0;
  }
  void TearDown() override {
    Head = Tail = nullptr;
    std::memcpy(Start, saved, sizeof saved);
  }

  static int Vert(int dx, int dz) { return dz * GRIDVERTS + dx; }
  // A footprint holding the centres of patches 33 and 34 and no other test point.
  static void SeeBoth() { Footprint(1152, 1000, 1000, 2100, 1300, 2100); }
  static void SeeOnly(int p) {
    float cx = land[p].centerx, cz = land[p].centerz;
    Footprint(cx, cz - 10, cx - 10, cz + 10, cx + 10, cz + 10);
  }
  // A light source on the list, as entities carry them.
  static void AddLight(entity_t &e, float x, float y, float z, float r, float g, float b,
                       float reach, float hard) {
    e.x = x, e.y = y, e.z = z;
    e.lights(r, g, b, reach, hard);
    AppendEntity(&e);
  }
};

TEST_F(LandRender, EyeWithin384OfThePatchAlwaysDraws) {
  // The eye looks away from the patch, so only nearness can make it visible.
  const struct {
    float x, y, z, yaw;
    int rendered;
  } cases[] = {
      {1536 + 384, 300, 1152, 8192, 2},     {1536 + 384.5f, 300, 1152, 8192, 0},
      {768 - 384, 5000, 1152, 24576, 2},    {768 - 384.5f, 300, 1152, 24576, 0},
      {1152, 300, 1536 + 384, 0, 2},        {1152, -200, 1536 + 384.5f, 0, 0},
      {1152, 300, 768 - 384, 16384, 2},     {1152, 300, 768 - 384.5f, 16384, 0},
      {1536 + 384, 300, 1536 + 384, 4096, 2},
  };
  for (const auto &c : cases) {
    Pose(c.x, c.y, c.z, c.yaw, 0);
    land[kP].render(rotc, c.x, c.y, c.z);
    EXPECT_EQ(land[kP].rendered, c.rendered) << c.x << "," << c.z;
  }
}

TEST_F(LandRender, FootprintMustHoldOneOfTheFiveTestPoints) {
  const struct {
    float x, z;  // tip of a small footprint pointing at -z, like the camera's
    int rendered;
  } cases[] = {
      {768, 768 - 10, 1},    {768, 1536 - 10, 1}, {1536, 768 - 10, 1}, {1536, 1536 - 10, 1},
      {1152, 1152 - 10, 1},  // the centre
      {1000, 1000 - 10, 0},  // inside the patch, but holding no test point
      {768, 768, 0},         // a corner exactly on the tip is not inside
  };
  for (const auto &c : cases) {
    Footprint(c.x, c.z, c.x - 10, c.z + 20, c.x + 10, c.z + 20);
    land[kP].render(rotc, kFar, 300, kFar);
    EXPECT_EQ(land[kP].rendered, c.rendered) << c.x << "," << c.z;
  }
  // A footprint covering the whole patch.
  Footprint(1152, 0, 0, 3000, 2300, 3000);
  land[kP].render(rotc, kFar, 300, kFar);
  EXPECT_EQ(land[kP].rendered, 1);
}

TEST_F(LandRender, SharedVertexIsFinishedByTheFirstVisiblePatch) {
  // 0.7 s is stored as a float just below the double: the stamp must still
  // count as this frame's.
  GameTime = 0.7;
  ASSERT_LT(double(float(GameTime)), GameTime);
  entity_t light;
  AddLight(light, 1152, 0, 3100, 255, 255, 255, 4000, 1);  // beyond 1536 of patch 33 only
  Pose(kFar, 300, kFar, 0, 0);
  SeeBoth();
  land[kP].render(rotc, kFar, 300, kFar);
  land[kP + 1].render(rotc, kFar, 300, kFar);
  ASSERT_EQ(land[kP].rendered, 1);
  ASSERT_EQ(land[kP + 1].rendered, 1);
  int shared = Vert(6, 8), onlyB = Vert(6, 12);
  EXPECT_EQ(lit[shared].r, 0.75f);
  EXPECT_EQ(Trans[shared].g, 75.0f);
  EXPECT_NEAR(lit[onlyB].r, 0.75f + (1 - 796.0f / 4000), 1e-5);
  EXPECT_EQ(Start[shared].oow, float(GameTime));
  EXPECT_EQ(Start[onlyB].oow, float(GameTime));
  EXPECT_EQ(Start[Vert(6, 20)].oow, 0.0f);  // patch 35 was not drawn

  // Had patch 33 been hidden, the light would have reached the shared vertex.
  FreshFrame(0.7);
  Head = Tail = nullptr;
  AddLight(light, 1152, 0, 3100, 255, 255, 255, 4000, 1);
  SeeOnly(kP + 1);
  land[kP].render(rotc, kFar, 300, kFar);
  land[kP + 1].render(rotc, kFar, 300, kFar);
  EXPECT_EQ(land[kP].rendered, 0);
  EXPECT_NEAR(lit[shared].r, 0.75f + (1 - 1564.0f / 4000), 1e-5);
}

// While the game time stands (paused) the vertices are done once: the
// same view draws what was done, a new light is not applied. A view that
// moves has every vertex done again for it, as a new frame would.
TEST_F(LandRender, PausedFrameRedoesTheVerticesOnlyForANewView) {
  Pose(1152, 300, 200, 0, 1500);
  Recorder first;
  land[kP].render(rotc, 1152, 300, 200);
  ASSERT_FALSE(first.tris.empty());
  GrVertex before[25];
  for (int n = 0; n < 25; n++) before[n] = Trans[land[kP].MyVerts[n]];

  entity_t light;
  AddLight(light, 1152, 0, 1152, 255, 0, 0, 4000, 1);
  Pose(1152, 300, 200, 0, 1500);
  Recorder second;
  land[kP].render(rotc, 1152, 300, 200);
  for (int n = 0; n < 25; n++) EXPECT_TRUE(Same(Trans[land[kP].MyVerts[n]], before[n])) << n;
  ASSERT_EQ(second.tris.size(), first.tris.size());
  for (size_t t = 0; t < first.tris.size(); t++)
    for (int c = 0; c < 3; c++) EXPECT_TRUE(Same(second.tris[t].v[c], first.tris[t].v[c]));

  // Another eye at the same game time: done again, light and all.
  Pose(1000, 400, 100, 100, 1200);
  land[kP].render(rotc, 1000, 400, 100);
  GrVertex moved[25];
  for (int n = 0; n < 25; n++) moved[n] = Trans[land[kP].MyVerts[n]];
  EXPECT_FALSE(Same(moved[0], before[0]));
  EXPECT_GT(lit[land[kP].MyVerts[12]].r, 0.75f);  // the red light, now applied
  EXPECT_EQ(lit[land[kP].MyVerts[12]].g, 0.75f);
  // The next frame, from the same eye, does them the same way.
  GameTime += 0.016;
  Pose(1000, 400, 100, 100, 1200);
  land[kP].render(rotc, 1000, 400, 100);
  for (int n = 0; n < 25; n++) {
    GrVertex now = Trans[land[kP].MyVerts[n]];
    EXPECT_TRUE(Same(now, moved[n])) << n;
  }
  Head = Tail = nullptr;
}

// Each vertex of a drawn patch is moved by the eye, turned by the view
// (yaw, pitch and roll all non-zero, so every entry of the matrix counts)
// and projected and snapped to 1/16 pixel: bit for bit what the point
// transform and the projection give.
TEST_F(LandRender, VerticesAreTurnedAndProjectedAsTheViewHasThem) {
  const float ex = 1100, ey = 420, ez = 500;
  Pose(ex, ey, ez, 1300, 1700, 900);
  for (int n = 0; n < 25; n++) Start[land[kP].MyVerts[n]].y = float(17 * n % 90) - 30;  // uneven ground
  land[kP].render(rotc, ex, ey, ez);
  ASSERT_EQ(land[kP].rendered, 2);
  for (int n = 0; n < 25; n++) {
    const int h = land[kP].MyVerts[n];
    GrVertex want = Start[h];
    want.x -= ex;
    want.y -= ey;
    want.z -= ez;
    PointMatMult(&want, &want, rotc);
    const float oow = 1 / want.z;
    EXPECT_EQ(Trans[h].z, want.z) << n;
    EXPECT_EQ(Trans[h].oow, oow) << n;
    EXPECT_EQ(Trans[h].ooz, oow) << n;
    EXPECT_EQ(Trans[h].x, Snap16(want.x * Camzoomx * oow + wHWidth)) << n;
    EXPECT_EQ(Trans[h].y, Snap16(want.y * Camzoomy * oow + wHHeight)) << n;
  }
}

TEST_F(LandRender, NothingIsDrawnBeforeTheClockStarts) {
  FreshFrame(0);
  Pose(12288, 300, 2000, 0, 1500);
  Recorder rec;
  Camera.CameraRender();
  EXPECT_TRUE(rec.tris.empty());
  int visible = 0;
  for (int p = 0; p < NUMPATCHES; p++) visible += land[p].rendered != 0;
  EXPECT_GT(visible, 10);
  EXPECT_EQ(AttCount, visible * 32);
  EXPECT_EQ(TryCount, 0);
  for (int v = 0; v < NUMVERTS; v++) ASSERT_EQ(Trans[v].z, 0.0f);
}

TEST_F(LandRender, UnlitViewDrawsThreeQuartersOfTheBaseColourAndNothingBehindTheEye) {
  // A low eye: the nearest quads reach behind the near plane.
  Pose(12288, 40, 2000, 0, 600);
  Recorder rec;
  Camera.CameraRender();
  ASSERT_GT(rec.tris.size(), 100u);
  int onPlane = 0;
  for (const Tri &t : rec.tris)
    for (const GrVertex &v : t.v) {
      ASSERT_GE(v.z, 1.0f);
      ASSERT_LE(v.oow, 1.0f);
      ASSERT_EQ(v.r, 24.0f);
      ASSERT_EQ(v.g, 75.0f);
      ASSERT_EQ(v.b, 24.0f);
      onPlane += v.z == 1.0f && v.oow == 1.0f;
    }
  EXPECT_GT(onPlane, 0);
  // The patch under the eye is near; the ones behind it are hidden.
  EXPECT_EQ(land[16 * 32 + 2].rendered, 2);
  EXPECT_EQ(land[16 * 32 + 0].rendered, 0);
}

TEST_F(LandRender, LightsReachOnlyWithin1536OfThePatch) {
  const struct {
    float x, z;
    bool applied;
  } cases[] = {
      {1536 + 1536, 1152, false}, {1536 + 1535.5f, 1152, true}, {768 - 1536, 1152, false},
      {768 - 1535.5f, 1152, true}, {1152, 1536 + 1536, false},  {1152, 768 - 1536, false},
      {1152, 1536 + 1535.5f, true},
  };
  for (const auto &c : cases) {
    FreshFrame(1.0);
    entity_t light;
    AddLight(light, c.x, 0, c.z, 255, 255, 255, 100000, 1);
    SeeOnly(kP);
    land[kP].render(rotc, kFar, 300, kFar);
    ASSERT_EQ(land[kP].rendered, 1);
    EXPECT_EQ(lit[land[kP].MyVerts[12]].r > 0.75f, c.applied) << c.x << "," << c.z;
    Head = Tail = nullptr;
  }
}

TEST_F(LandRender, LandscapeLightAddsFallsOffAndStopsAtZero) {
  // castlight on its own, after the renderer's reset of the factors.
  int v = Vert(6, 6);  // (1152, 0, 1152), inside patch 33
  auto fresh = [&] {
    for (int n = 0; n < 25; n++) {
      int h = land[kP].MyVerts[n];
      lit[h].r = lit[h].g = lit[h].b = 0.75f;
      Start[h].oow = 0;
    }
  };
  entity_t white, atReach, dark, off;
  white.x = 1152, white.z = 1152;
  white.lights(255, 255, 255, 100, 1);
  fresh();
  land[kP].castlight(&white);
  EXPECT_EQ(lit[v].r, 1.75f);
  EXPECT_EQ(lit[v].b, 1.75f);

  // A 3-4-5 offset of 500 with a reach of exactly 500: intensity 0.
  atReach.x = 1152 + 300, atReach.y = 400, atReach.z = 1152;
  atReach.lights(255, 255, 255, 500, 1);
  fresh();
  land[kP].castlight(&atReach);
  EXPECT_EQ(lit[v].r, 0.75f);
  EXPECT_GT(lit[Vert(7, 6)].r, 0.75f);  // 192 nearer

  // A dark light floors the factor at 0, so the order of lights matters.
  dark.x = 1152, dark.z = 1152;
  dark.lights(-255, 0, 0, 100, 2);
  fresh();
  land[kP].castlight(&dark);
  land[kP].castlight(&white);
  EXPECT_EQ(lit[v].r, 1.0f);
  EXPECT_EQ(lit[v].g, 1.75f);
  fresh();
  land[kP].castlight(&white);
  land[kP].castlight(&dark);
  EXPECT_EQ(lit[v].r, 0.0f);

  // A vertex finished this frame, or a source that gives no light, adds nothing.
  fresh();
  Start[v].oow = float(GameTime);
  land[kP].castlight(&white);
  EXPECT_EQ(lit[v].r, 0.75f);
  off = white;
  off.light = 0;
  fresh();
  land[kP].castlight(&off);
  EXPECT_EQ(lit[v].r, 0.75f);
}

TEST_F(LandRender, BrightLightIsCappedAt255) {
  int v = Vert(6, 6);
  Start[v].r = 32, Start[v].g = 200, Start[v].b = 32;
  entity_t white;
  AddLight(white, 1152, 0, 1152, 255, 255, 255, 100, 1);
  SeeOnly(kP);
  land[kP].render(rotc, kFar, 300, kFar);
  EXPECT_EQ(Trans[v].g, 255.0f);
  EXPECT_EQ(Trans[v].r, 56.0f);
}

TEST_F(LandRender, HiddenAndBackFacingQuadsCountAsAttemptsOnly) {
  const struct {
    const char *what;
    float y, z;
    int tries, tris;
  } cases[] = {
      {"all corners behind the eye", 300, 1700, 0, 0},
      {"seen from below", -300, -2000, 0, 0},
      {"seen from above", 300, -2000, 32, 32},
  };
  for (const auto &c : cases) {
    FreshFrame(1.0);
    Pose(1152, c.y, c.z, 0, 0);
    Recorder rec;
    land[kP].render(rotc, 1152, c.y, c.z);
    ASSERT_NE(land[kP].rendered, 0) << c.what;
    EXPECT_EQ(AttCount, 32) << c.what;
    EXPECT_EQ(TryCount, c.tries) << c.what;
    EXPECT_EQ(int(rec.tris.size()), c.tris) << c.what;
  }
  // One triangle turned away still counts two tries: move the patch corner
  // (768, 1536), corner l of quad 12, across the quad's diagonal.
  FreshFrame(1.0);
  Start[Vert(4, 8)].x = 900, Start[Vert(4, 8)].z = 1400;
  Pose(1152, 300, -2000, 0, 0);
  Recorder rec;
  land[kP].render(rotc, 1152, 300, -2000);
  EXPECT_EQ(AttCount, 32);
  EXPECT_EQ(TryCount, 32);
  EXPECT_EQ(rec.tris.size(), 31u);
}

TEST_F(LandRender, CornersBehindThePlaneChooseTheClippedPath) {
  // Eye at z 800 looking along +z with yaw and pitch 0, so camera depth is
  // world z - 800 exactly. Quad 5 of the patch has corners i (960, 960),
  // j (1152, 960), k (1152, 1152), l (960, 1152); a corner is put behind
  // the eye by moving it to z 700.
  const struct {
    const char *behind;
    bool direct1, direct2;
  } cases[] = {
      {"", true, true},    {"i", false, false}, {"k", false, false}, {"j", false, true},
      {"l", true, false},  {"ik", false, false},
      // j and l behind: triangle 2 (k, l, i) reaches behind the eye as well
      // and is cut, not drawn directly.
      {"jl", false, false},
  };
  const int qi = Vert(5, 5), qj = Vert(6, 5), qk = Vert(6, 6), ql = Vert(5, 6);
  for (const auto &c : cases) {
    SetUp();
    for (const char *p = c.behind; *p; p++)
      Start[*p == 'i' ? qi : *p == 'j' ? qj : *p == 'k' ? qk : ql].z = 700;
    Pose(1152, 50, 800, 0, 0);
    Recorder rec;
    land[kP].render(rotc, 1152, 50, 800);
    const GrVertex &Ti = Trans[qi], &Tj = Trans[qj], &Tk = Trans[qk], &Tl = Trans[ql];
    EXPECT_EQ(rec.Has(Ti, Tj, Tk), c.direct1) << c.behind;
    EXPECT_EQ(rec.Has(Tk, Tl, Ti), c.direct2) << c.behind;
    for (const Tri &t : rec.tris)
      for (const GrVertex &v : t.v) ASSERT_GE(v.z, 1.0f) << c.behind;
  }
}

}  // namespace
