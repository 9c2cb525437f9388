// Drawing entities: orientation, projection, light, the polygon fans and
// the choice of draw call. Models are built in memory; triangles are seen
// through the rasteriser's triangle listener.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../entity_support.h"
#include "../land_support.h"

namespace {

using namespace enttest;
using namespace landtest;

const float kZoom = 320;  // one unit at depth 320 is one pixel
const float kDepth = 1024;

struct EntityRender : ::testing::Test {
  entity_t e;
  void SetUp() override {
    Screen640();
    Pose(0, 0, 0, 0, 0);  // eye at the origin looking along +z: rotc is the identity
    Camzoomx = Camzoomy = kZoom;
    Head = Tail = nullptr;
    for (int p = 0; p < NUMPATCHES; p++) land[p].rendered = 0;
    AttCount = TryCount = 0;
    Self = &e;
  }
  void TearDown() override { Head = Tail = Self = Other = nullptr; }

  // The model point that appears at screen (sx, sy) at depth d, for an
  // entity at the origin.
  static V3 At(float sx, float sy, float d = kDepth) {
    return {(sx - 320) * d / kZoom, (sy - 240) * d / kZoom, d};
  }
  static void ExpectAt(const GrVertex &v, float sx, float sy) {
    EXPECT_NEAR(v.x, sx, 1e-3);
    EXPECT_NEAR(v.y, sy, 1e-3);
  }
  static void ExpectColour(const GrVertex &v, float r, float g, float b) {
    EXPECT_NEAR(v.r, r, 1e-3);
    EXPECT_NEAR(v.g, g, 1e-3);
    EXPECT_NEAR(v.b, b, 1e-3);
  }
};

TEST_F(EntityRender, ProjectsAroundTheEyeWithYUpAndSnapsToSixteenths) {
  Camx = 10, Camy = 20, Camz = -24;
  e.x = 10, e.y = 20, e.z = 1000;  // the model origin is 1024 ahead of the eye
  SetVerts(e, {{0, 0, 0}, {0, 100, 0}, {33.3f, 0, 0}});
  SetSurfs(e, {{200, 100, 50, 128}});
  SetPolys(e, {{{0, 1, 2}, 0}});
  Recorder rec;
  e.render(rotc);
  ASSERT_EQ(rec.tris.size(), 1u);
  const GrVertex *v = rec.tris[0].v;
  ExpectAt(v[0], 320, 240);
  EXPECT_EQ(v[1].y, 271.25f);   // above the eye is up on the screen
  EXPECT_EQ(v[2].x, 330.375f);  // 330.406 snapped to a sixteenth
  EXPECT_EQ(v[0].oow, 1 / 1024.0f);
  EXPECT_EQ(v[0].ooz, 1 / 1024.0f);
  EXPECT_EQ(v[0].a, 128.0f);  // the surface's alpha, unlit
}

TEST_F(EntityRender, TurnsByRollThenPitchThenYaw) {
  e.z = 2000;
  e.yaw = 6000, e.pitch = 3000, e.roll = 9000;
  const V3 model[3] = {{0, 0, 100}, {100, 0, 0}, {0, 100, 0}};
  SetVerts(e, {model[0], model[1], model[2]});
  SetSurfs(e, {{200, 100, 50, 255}});
  SetPolys(e, {{{0, 1, 2}, 0}, {{0, 2, 1}, 0}});  // one of the windings faces the eye
  // Expected places: each rotation applied on its own, roll first.
  Matrix rz, rx, ry;
  MatMakeZRot(rz, e.roll);
  MatMakeXRot(rx, e.pitch);
  MatMakeYRot(ry, e.yaw);
  float sx[3], sy[3];
  for (int n = 0; n < 3; n++) {
    GrVertex p{};
    p.x = model[n].x, p.y = model[n].y, p.z = model[n].z;
    PointMatMult(&p, &p, rz);
    PointMatMult(&p, &p, rx);
    PointMatMult(&p, &p, ry);
    float depth = p.z + e.z;
    sx[n] = 320 + p.x * kZoom / depth;
    sy[n] = 240 + p.y * kZoom / depth;
  }
  Recorder rec;
  e.render(rotc);
  ASSERT_EQ(rec.tris.size(), 1u);
  const GrVertex *v = rec.tris[0].v;
  EXPECT_NEAR(v[0].x, sx[0], 0.07);
  EXPECT_NEAR(v[0].y, sy[0], 0.07);
  // The facing winding is (0, 1, 2) or (0, 2, 1).
  int b = std::fabs(v[1].x - sx[1]) < 0.07f ? 1 : 2, c = 3 - b;
  EXPECT_NEAR(v[1].x, sx[b], 0.07);
  EXPECT_NEAR(v[1].y, sy[b], 0.07);
  EXPECT_NEAR(v[2].x, sx[c], 0.07);
  EXPECT_NEAR(v[2].y, sy[c], 0.07);
}

TEST_F(EntityRender, FansStopAtACornerBehindTheEyeOrATriangleTurnedAway) {
  struct Corner {
    float sx, sy, d;
  };
  const struct Case {
    const char *what;
    std::vector<Corner> corners;
    int att, tries;
    std::vector<std::vector<int>> drawn;
  } cases[] = {
      {"quad", {{300, 200, kDepth}, {300, 300, kDepth}, {400, 300, kDepth}, {400, 200, kDepth}},
       2, 2, {{0, 1, 2}, {0, 2, 3}}},
      {"pentagon, corner 3 behind",
       {{300, 200, kDepth}, {300, 300, kDepth}, {350, 350, kDepth}, {350, 300, 0.5f},
        {400, 200, kDepth}},
       2, 1, {{0, 1, 2}}},
      {"first corner at depth 0.99",
       {{300, 200, 0.99f}, {300, 300, kDepth}, {400, 300, kDepth}, {400, 200, kDepth}},
       0, 0, {}},
      {"corner 1 behind", {{300, 200, kDepth}, {300, 300, 0.5f}, {400, 300, kDepth}}, 1, 0, {}},
      {"first triangle turned away",
       {{300, 200, kDepth}, {400, 200, kDepth}, {400, 300, kDepth}, {300, 300, kDepth}},
       1, 0, {}},
      {"second triangle turned away",
       {{300, 200, kDepth}, {300, 300, kDepth}, {400, 300, kDepth}, {350, 400, kDepth}},
       2, 1, {{0, 1, 2}}},
      {"degenerate triangle", {{300, 200, kDepth}, {350, 250, kDepth}, {400, 300, kDepth}},
       1, 1, {{0, 1, 2}}},
      {"two corners", {{300, 200, kDepth}, {300, 300, kDepth}}, 0, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    entity_t m;
    std::vector<V3> pts;
    for (const Corner &k : c.corners) pts.push_back(At(k.sx, k.sy, k.d));
    SetVerts(m, pts);
    std::vector<int> order;
    for (int n = 0; n < m.NumVerts; n++) order.push_back(n);
    SetSurfs(m, {{200, 100, 50, 255}});
    SetPolys(m, {{order, 0}});
    AttCount = TryCount = 0;
    Self = &m;
    Recorder rec;
    m.render(rotc);
    EXPECT_EQ(AttCount, c.att);
    EXPECT_EQ(TryCount, c.tries);
    ASSERT_EQ(rec.tris.size(), c.drawn.size());
    for (size_t t = 0; t < c.drawn.size(); t++)
      for (int n = 0; n < 3; n++) {
        const Corner &k = c.corners[c.drawn[t][n]];
        ExpectAt(rec.tris[t].v[n], k.sx, k.sy);
      }
  }
}

TEST_F(EntityRender, TrianglesOffTheScreenEdgeGoThroughTheClippingCall) {
  // Corner k moves; the others sit in the middle. The test is made on the
  // snapped coordinates, with the edges themselves on the screen.
  const struct {
    float sx, sy;
    int clipped;
  } cases[] = {
      {640, 300, 0},   {640.5f, 300, 1}, {-0.5f, 300, 1}, {-0.01f, 300, 0},
      {330, 480, 0},   {330, 480.5f, 1}, {330, -0.5f, 1}, {330, 0, 0},
  };
  for (const auto &c : cases) {
    entity_t m;
    // j above or below i so that the triangle faces the eye.
    float jy = c.sx > 320 ? 300 : 180;
    V3 i = At(320, 240), j = At(320, jy), k = At(c.sx, c.sy);
    SetVerts(m, {i, j, k});
    SetSurfs(m, {{200, 100, 50, 255}});
    SetPolys(m, {{{0, 1, 2}, 0}});
    Self = &m;
    Recorder rec;
    m.render(rotc);
    ASSERT_EQ(rec.tris.size(), 1u) << c.sx << "," << c.sy;
    EXPECT_EQ(rec.clipped[0], c.clipped) << c.sx << "," << c.sy;
  }
}

TEST_F(EntityRender, EveryTriangleCarriesItsOwnPolygonsColour) {
  SetVerts(e, {At(300, 200), At(300, 300), At(400, 300), At(400, 200)});
  SetSurfs(e, {{200, 0, 0, 255}, {0, 0, 200, 255}});
  SetPolys(e, {{{0, 1, 2}, 0}, {{0, 2, 3}, 1}});  // corners 0 and 2 are shared
  Recorder rec;
  e.render(rotc);
  ASSERT_EQ(rec.tris.size(), 2u);
  for (int n = 0; n < 3; n++) {
    ExpectColour(rec.tris[0].v[n], 120, 0, 0);
    ExpectColour(rec.tris[1].v[n], 0, 0, 120);
  }
}

TEST_F(EntityRender, LightOfSourcesOverDrawnPatchesOnly) {
  // The entity sits away from the eye so that world, camera and model
  // places all differ; its corner 0 is where the light is measured.
  Camx = 500, Camy = 40, Camz = 476;
  const float ex = 500, ey = 40, ez = 1500;
  enum Source { kNone, kLaser, kStrong, kWhite, kColoured };
  const struct {
    const char *what;
    int light, nolight;  // of the entity drawn
    Source source;
    float dist;          // of the source above corner 0
    int locid, rendered; // of the source
    Rgba surf;
    float r, g, b;       // colour of corner 0
  } cases[] = {
      {"dim without light", 0, 0, kNone, 0, 0, 0, {200, 100, 50, 255}, 120, 60, 30},
      {"a light source is not dimmed", 1, 0, kLaser, 128, 40, 1, {200, 100, 50, 255}, 200, 100, 50},
      {"nolight is not dimmed", 0, 1, kLaser, 128, 40, 1, {200, 100, 50, 255}, 200, 100, 50},
      {"laser at 128: intensity 2", 0, 0, kLaser, 128, 40, 1, {200, 100, 50, 255}, 200, 60, 30},
      {"reach 32 x 8 at 128: intensity 4", 0, 0, kStrong, 128, 40, 1, {200, 100, 50, 255}, 200, 60, 30},
      {"source over a patch not drawn", 0, 0, kLaser, 128, 40, 0, {200, 100, 50, 255}, 120, 60, 30},
      {"source off the map", 0, 0, kLaser, 128, -1, 1, {200, 100, 50, 255}, 120, 60, 30},
      {"just beyond the reach of 256", 0, 0, kLaser, 257, 40, 1, {200, 100, 50, 255}, 120, 60, 30},
      {"saturated at 2, capped at 255", 0, 0, kWhite, 0, 40, 1, {200, 100, 50, 255}, 255, 200, 100},
      {"saturated at 2", 0, 0, kWhite, 0, 40, 1, {100, 120, 50, 255}, 200, 240, 100},
      // Red, green and blue of the light each to their own: + 0.4, 0.2, 0.1.
      {"a light of three colours", 0, 0, kColoured, 128, 40, 1, {200, 100, 50, 255}, 200, 80, 35},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Head = Tail = nullptr;
    entity_t m(ex, ey, ez), src(ex, ey + c.dist, ez);
    SetVerts(m, {{0, 0, 0}, {0, 100, 0}, {100, 0, 0}});
    SetSurfs(m, {c.surf});
    SetPolys(m, {{{0, 1, 2}, 0}});
    m.light = c.light, m.nolight = c.nolight;
    if (c.source == kLaser) src.lights(51, 0, 0, 64, 4);
    if (c.source == kStrong) src.lights(25.5f, 0, 0, 32, 8);
    if (c.source == kWhite) src.lights(255, 255, 255, 64, 4);
    if (c.source == kColoured) src.lights(51, 25.5f, 12.75f, 64, 4);
    src.locid = c.locid;
    land[40].rendered = c.rendered;
    AppendEntity(&m);
    AppendEntity(&src);
    Self = &m;
    Recorder rec;
    m.render(rotc);
    ASSERT_EQ(rec.tris.size(), 1u);
    ExpectColour(rec.tris[0].v[0], c.r, c.g, c.b);
    EXPECT_EQ(Other, nullptr);
  }
}

TEST_F(EntityRender, HiddenOrEmptyEntitiesDrawNothing) {
  SetVerts(e, {At(300, 200), At(300, 300), At(400, 300)});
  SetSurfs(e, {{200, 100, 50, 255}});
  SetPolys(e, {{{0, 1, 2}, 0}});
  e.lit[0].r = 0.25f;
  e.flag = 1;
  Recorder rec;
  e.render(rotc);
  EXPECT_TRUE(rec.tris.empty());
  EXPECT_EQ(e.lit[0].r, 0.25f);  // returned before any vertex work
  EXPECT_EQ(AttCount, 0);

  entity_t empty(0, 0, 500);
  Self = &empty;
  empty.render(rotc);
  EXPECT_TRUE(rec.tris.empty());
  EXPECT_EQ(empty.rVerts, nullptr);
}

}  // namespace
