// The height map, the vertex grid, the quads and the patches.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "game/random.h"
#include "../land_support.h"

namespace {

using namespace landtest;

struct HeightMap : ::testing::Test {
  // Runs the generator and returns its console line.
  static std::string Generate(unsigned seed, int width) {
    SeedRand(seed);
    headless::textCalls().clear();
    DoOffsetSquare(width);
    EXPECT_FALSE(headless::textCalls().empty());
    return headless::textCalls().empty() ? "" : headless::textCalls().back().text;
  }
  static void Range(const std::string &line, float *first, float *maxy, float *miny) {
    ASSERT_TRUE(std::regex_match(line, std::regex(R"(-?\d+\.\d{6} -?\d+\.\d{6} -?\d+\.\d{6})")))
        << line;
    ASSERT_EQ(std::sscanf(line.c_str(), "%f %f %f", first, maxy, miny), 3);
  }
};

TEST_F(HeightMap, NoiseOfEachRangeStaysInItsBound) {
  // Noise for range s is an integer in [-s/2, s/2 - 1], and both ends occur.
  for (int delta : {256, 128, 64, 32, 16, 8, 4, 2}) {
    float lo = 1e9f, hi = -1e9f;
    for (int n = 0; n < 40000; n++) {
      float v = Rand1(1000.0f, delta) - 1000.0f;
      EXPECT_EQ(v, float(int(v)));
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    EXPECT_EQ(lo, float(-delta / 2)) << delta;
    EXPECT_EQ(hi, float(delta / 2 - 1)) << delta;
  }
}

TEST_F(HeightMap, WholeMapStaysWithinTheSumOfThePassBounds) {
  // Seed in [0, 127]; the passes add at most -(128+64+...+1) = -255 and
  // +(127+63+...+0) = 247; averages never leave the range of their inputs.
  for (unsigned seed : {1u, 7u, 99u, 12345u}) {
    float first, maxy, miny;
    Range(Generate(seed, MAPWIDTH), &first, &maxy, &miny);
    EXPECT_GE(miny, -255.0f) << seed;
    EXPECT_LE(maxy, 127.0f + 247.0f) << seed;
    EXPECT_LE(miny, first);
    EXPECT_LE(first, maxy);
  }
}

TEST_F(HeightMap, SmallestMapMatchesTheRandomSequence) {
  // Width 2 is one pass whose four points are the seed cell plus noise in
  // {-1, 0}, drawn p1..p4 and written to (0,0), (1,0), (0,1), (1,1). All
  // four cells lie on the rings afterwards.
  for (unsigned seed : {3u, 8u, 21u, 2024u}) {
    SeedRand(seed);
    float a = float(Rand() % 128);
    float p[4];
    for (float &v : p) v = a + float((Rand() % 2048) % 2) - 1;
    std::string line = Generate(seed, 2);
    float first, maxy, miny;
    Range(line, &first, &maxy, &miny);
    float hi = p[0], lo = p[0];
    for (float v : p) hi = v > hi ? v : hi, lo = v < lo ? v : lo;
    EXPECT_EQ(first, p[0]) << line;  // before doubling
    EXPECT_EQ(maxy, hi);
    EXPECT_EQ(miny, lo);
    EXPECT_EQ(map[0][0], 1024.0f);
    EXPECT_EQ(map[1][0], 1024.0f);  // rings 0 and 1: the larger bound wins
    EXPECT_EQ(map[0][1], 1024.0f);
    EXPECT_EQ(map[1][1], 2 * p[3] < 196 ? 196.0f : 2 * p[3]);  // doubled, then ring 1
  }
}

TEST_F(HeightMap, WallsRingTheFieldAndInnerCellsAreDoubled) {
  float first, maxy, miny;
  Range(Generate(7, MAPWIDTH), &first, &maxy, &miny);
  auto ring = [](int i) { return i == 0 || i == 128 ? 0 : i == 1 || i == 127 ? 1 : i == 2 || i == 126 ? 2 : -1; };
  const float bound[3] = {1024, 196, 16};
  for (int i = 0; i < MAPWIDTH; i++)
    for (int j = 0; j < MAPWIDTH; j++) {
      int ri = ring(i), rj = ring(j);
      int r = ri < 0 ? rj : rj < 0 ? ri : (ri < rj ? ri : rj);  // the outermost ring holding it
      if (r >= 0) {
        ASSERT_GE(map[i][j], bound[r]) << i << "," << j;
      } else {
        ASSERT_GE(map[i][j], 2 * miny) << i << "," << j;
        ASSERT_LE(map[i][j], 2 * maxy) << i << "," << j;
      }
    }
  // The rings run along whole rows and columns, past the field too.
  EXPECT_GE(map[200][0], 1024.0f);
  EXPECT_GE(map[1][250], 196.0f);
}

// The height map worked out a second way, from the description of the
// generator: cell (x, z) at h[x * 256 + z]; each pass walks its squares x
// outer, z inner, draws four noise values p1..p4 and writes them to the
// square's four new points; then heights double and the rings rise.
std::vector<float> ReferenceMap(unsigned seed) {
  const int W = MAPWIDTH;
  std::vector<float> h(size_t(W) * W, 0.0f);
  auto cell = [&](int x, int z) -> float & { return h[size_t(x % W) * W + size_t(z % W)]; };
  SeedRand(seed);
  cell(0, 0) = float(Rand() % 128);
  for (int s = W, o = 0; s > 1; o = s / 4, s /= 2)
    for (int x = o; x < W; x += s)
      for (int z = o; z < W; z += s) {
        const float a = cell(x, z), b = cell(x + s, z), c = cell(x, z + s), d = cell(x + s, z + s);
        float p[4] = {(9 * a + 3 * b + 3 * c + d) / 16, (3 * a + 9 * b + c + 3 * d) / 16,
                      (3 * a + b + 9 * c + 3 * d) / 16, (a + 3 * b + 3 * c + 9 * d) / 16};
        for (float &v : p) v = v + float((Rand() % 2048) % s) - float(s / 2);
        const int near = s / 4, far = s / 4 + s / 2;
        cell(x + near, z + near) = p[0];
        cell(x + far, z + near) = p[1];
        cell(x + near, z + far) = p[2];
        cell(x + far, z + far) = p[3];
      }
  for (int x = 0; x < W; x++)
    for (int z = 0; z < W; z++) {
      float &v = cell(x, z);
      v *= 2;
      const struct {
        int lo, hi;
        float wall;
      } rings[3] = {{0, 128, 1024}, {1, 127, 196}, {2, 126, 16}};
      for (const auto &r : rings)
        if ((x == r.lo || x == r.hi || z == r.lo || z == r.hi) && v < r.wall) v = r.wall;
    }
  return h;
}

TEST_F(HeightMap, WholeMapEqualsTheSecondComputation) {
  // Seed 7, and seed 5, whose third ring crosses water (cells below 16
  // raised to exactly 16).
  for (unsigned seed : {7u, 5u}) {
    std::vector<float> want = ReferenceMap(seed);
    Generate(seed, MAPWIDTH);
    int raised = 0;
    for (int x = 0; x < MAPWIDTH; x++)
      for (int z = 0; z < MAPWIDTH; z++) {
        ASSERT_EQ(map[x][z], want[size_t(x) * MAPWIDTH + z]) << "seed " << seed << " cell " << x << ", " << z;
        raised += (x == 2 || z == 2 || x == 126 || z == 126) && x > 1 && z > 1 && x < 127 && z < 127 &&
                  map[x][z] == 16.0f;
      }
    if (seed == 5) {
      EXPECT_GT(raised, 0) << "the third ring meets water";
    }
  }
}

TEST_F(HeightMap, SameSeedSameMapOtherSeedOtherMap) {
  Generate(7, MAPWIDTH);
  std::vector<float> a(&map[0][0], &map[0][0] + MAPWIDTH * MAPWIDTH);
  Generate(7, MAPWIDTH);
  std::vector<float> b(&map[0][0], &map[0][0] + MAPWIDTH * MAPWIDTH);
  Generate(8, MAPWIDTH);
  std::vector<float> c(&map[0][0], &map[0][0] + MAPWIDTH * MAPWIDTH);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(GroundColour, ThresholdsByHeight) {
  const struct {
    float y;
    float r, g, b;
  } cases[] = {
      {192, 32, 192, 32},   {193, 32, 193, 32},    {200, 32, 200, 32},   {210, 72, 210, 72},
      {256, 255, 255, 255}, {1024, 255, 255, 255}, {-100, 32, 32, 100},  {-300, 32, 32, 255},
      {0, 32, 32, 32},      {32, 32, 32, 32},      {33, 32, 33, 32},     {-0.7f, 32, 32, 32},
      {100.9f, 32, 100, 32},
  };
  for (const auto &c : cases) {
    float r, g, b;
    HeightColour(c.y, &r, &g, &b);
    EXPECT_EQ(r, c.r) << c.y;
    EXPECT_EQ(g, c.g) << c.y;
    EXPECT_EQ(b, c.b) << c.y;
  }
}

struct Grid : ::testing::Test {
  static void SetUpTestSuite() {
    SeedRand(7);
    Genland();
  }
};

TEST_F(Grid, VerticesTakePositionHeightAndColour) {
  for (int v : {0, 128, 129, 8320, 16512, 16640}) {
    int dx = v % GRIDVERTS, dz = v / GRIDVERTS;
    EXPECT_EQ(Start[v].x, dx * 192.0f) << v;
    EXPECT_EQ(Start[v].z, dz * 192.0f) << v;
    EXPECT_EQ(Start[v].y, map[dx][dz]) << v;
    float r, g, b;
    HeightColour(Start[v].y, &r, &g, &b);
    EXPECT_EQ(Start[v].r, r);
    EXPECT_EQ(Start[v].g, g);
    EXPECT_EQ(Start[v].b, b);
    EXPECT_EQ(Start[v].a, 255.0f);
    EXPECT_EQ(Trans[v].a, 255.0f);
  }
  EXPECT_EQ(Start[16640].x, 24576.0f);
  // Every height from map[dx][dz] (x first), against the second computation.
  std::vector<float> want = ReferenceMap(7);
  for (int dz = 0; dz < GRIDVERTS; dz++)
    for (int dx = 0; dx < GRIDVERTS; dx++)
      ASSERT_EQ(Start[dz * GRIDVERTS + dx].y, want[size_t(dx) * MAPWIDTH + dz]) << dx << ", " << dz;
  // The walls stand on the border vertices.
  EXPECT_GE(Start[64].y, 1024.0f);             // dz 0
  EXPECT_GE(Start[64 * 129 + 127].y, 196.0f);  // dx 127
  EXPECT_GE(Start[126 * 129 + 64].y, 16.0f);   // dz 126
}

TEST_F(Grid, QuadsRunZMajorWithTheirCornersAndCentres) {
  const struct {
    int q, c0, cx, cz;
  } cases[] = {{0, 0, 96, 96}, {127, 127, 127 * 192 + 96, 96}, {128, 129, 96, 288},
               {16383, 127 * 129 + 127, 127 * 192 + 96, 127 * 192 + 96}};
  for (const auto &c : cases) {
    const landrect_t &r = Rects[c.q];
    EXPECT_EQ(r.corn[0], c.c0) << c.q;
    EXPECT_EQ(r.corn[1], c.c0 + 1);
    EXPECT_EQ(r.corn[2], c.c0 + 130);
    EXPECT_EQ(r.corn[3], c.c0 + 129);
    EXPECT_EQ(r.CentX, c.cx);
    EXPECT_EQ(r.CentZ, c.cz);
  }
}

TEST_F(Grid, PatchesRunXMajorAndShareOnlyBorderVertices) {
  EXPECT_EQ(NumLand, NUMPATCHES);
  std::vector<int> quadOwners(NUMRECTS), vertOwners(NUMVERTS);
  for (int p = 0; p < NUMPATCHES; p++) {
    const land_t &l = land[p];
    float x0 = float(p / 32 * 768), z0 = float(p % 32 * 768);
    ASSERT_EQ(l.id, p);
    ASSERT_EQ(l.minx, x0);
    ASSERT_EQ(l.minz, z0);
    ASSERT_EQ(l.maxx, x0 + 768);
    ASSERT_EQ(l.maxz, z0 + 768);
    ASSERT_EQ(l.centerx, x0 + 384);
    ASSERT_EQ(l.centerz, z0 + 384);
    const float px[5] = {x0, x0, x0 + 768, x0 + 768, x0 + 384};
    const float pz[5] = {z0, z0 + 768, z0, z0 + 768, z0 + 384};
    for (int n = 0; n < 5; n++) {
      ASSERT_EQ(l.pntx[n], px[n]);
      ASSERT_EQ(l.pntz[n], pz[n]);
      ASSERT_EQ(l.pnty[n], 0.0f);
    }
    ASSERT_EQ(l.numland, 16);
    ASSERT_EQ(l.numwater, 0);
    // Four rows of four quads, five rows of five vertices, ascending.
    int q0 = int(z0 / 192) * 128 + int(x0 / 192), v0 = int(z0 / 192) * 129 + int(x0 / 192);
    for (int n = 0; n < 16; n++) {
      ASSERT_EQ(l.MyRects[n], q0 + n / 4 * 128 + n % 4) << p;
      quadOwners[l.MyRects[n]]++;
    }
    for (int n = 0; n < 25; n++) {
      ASSERT_EQ(l.MyVerts[n], v0 + n / 5 * 129 + n % 5) << p;
      vertOwners[l.MyVerts[n]]++;
    }
  }
  for (int q = 0; q < NUMRECTS; q++) ASSERT_EQ(quadOwners[q], 1) << q;
  EXPECT_EQ(vertOwners[0], 1);               // corner of the map
  EXPECT_EQ(vertOwners[1], 1);               // inside a patch edge on the map border
  EXPECT_EQ(vertOwners[4], 2);               // patch border on the map border
  EXPECT_EQ(vertOwners[4 * 129 + 4], 4);     // corner of four patches
  EXPECT_EQ(vertOwners[4 * 129 + 2], 2);     // patch border
  EXPECT_EQ(vertOwners[2 * 129 + 2], 1);     // inside one patch
}

TEST_F(Grid, DefaultPatchCountsItselfAndIsUngenerated) {
  int before = NumLand;
  {
    land_t l;
    EXPECT_EQ(l.id, -1);
    EXPECT_EQ(l.minx, 0.0f);
    EXPECT_EQ(l.maxz, 0.0f);
    EXPECT_EQ(l.centerx, 0.0f);
    EXPECT_EQ(l.numland, 0);
    EXPECT_EQ(l.numwater, 0);
    EXPECT_EQ(NumLand, before + 1);
  }
  NumLand = before;  // the camera draws patches 0..NumLand-1 of the shared array
}

}  // namespace
