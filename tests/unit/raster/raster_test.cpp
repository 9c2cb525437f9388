// The pixel pipeline: coverage and colour against a plain reference
// rasteriser, shared edges, depth, fog, blending, clipping, and the
// specialised span loops against the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tools/raster_scene.h"
#include "raster/raster.h"
#include "raster/raster_span.h"

namespace {

RasterVertex vtx(double x, double y, float oow = 1.0f, float r = 255, float g = 255, float b = 255,
             float a = 255) {
  return screenVertex(x, y, oow, r, g, b, a);
}

// Iterated colour and alpha straight into the buffer: no depth, fog or blend.
RasterStates plainStates() {
  RasterStates st;
  st.alphaSource = kRasterAlphaIterated;
  return st;
}

// The states the program's device set-up chooses.
RasterStates programStates() { return rasterSceneStates(); }

int channel(uint32_t c, int shift) { return int((c >> shift) & 255); }

// A test run on each choice of loops (the AVX2 ones where the processor
// has them), named by it.
class RasterOnEachLoop : public testing::TestWithParam<RasterLoops> {
 protected:
  void SetUp() override {
    if (!rasterRuns(GetParam())) GTEST_SKIP() << "this processor does not run the " << rasterLoopsName(GetParam()) << " loops";
  }
};
std::string loopsName(const testing::TestParamInfo<RasterLoops> &info) {
  return rasterLoopsName(info.param);
}
INSTANTIATE_TEST_SUITE_P(Raster, RasterOnEachLoop,
                         testing::Values(RasterLoops::plain, RasterLoops::sse2, RasterLoops::avx2, RasterLoops::avx512),
                         loopsName);

// The same for the vector loops, which are compared with the plain one.
class RasterVectorLoops : public RasterOnEachLoop {};
INSTANTIATE_TEST_SUITE_P(Raster, RasterVectorLoops,
                         testing::Values(RasterLoops::sse2, RasterLoops::avx2, RasterLoops::avx512), loopsName);

// The reference: every pixel centre of a w x h surface tested against the
// three edge functions in long double (exact for the coordinates used
// here), with the same fill rule: inside, or on a left or top edge of the
// counter-clockwise triangle (y up). The colour is the barycentric mix.
struct RefPixel {
  int x, y;
  double bgra[4];
};
std::vector<RefPixel> reference(RasterVertex a, RasterVertex b, RasterVertex c, int w, int h) {
  std::vector<RefPixel> out;
  typedef long double R;
  auto cross = [](const RasterVertex &p, const RasterVertex &q, R x, R y) {
    return (R(q.x) - p.x) * (y - p.y) - (R(q.y) - p.y) * (x - p.x);
  };
  R area = cross(a, b, c.x, c.y);
  if (area == 0) return out;
  if (area < 0) {
    std::swap(b, c);
    area = -area;
  }
  const RasterVertex *v[3] = {&a, &b, &c};
  double minx = std::min({a.x, b.x, c.x}), maxx = std::max({a.x, b.x, c.x});
  double miny = std::min({a.y, b.y, c.y}), maxy = std::max({a.y, b.y, c.y});
  int x0 = int(std::max(0.0, std::floor(minx))), x1 = int(std::min(w - 1.0, std::ceil(maxx)));
  int y0 = int(std::max(0.0, std::floor(miny))), y1 = int(std::min(h - 1.0, std::ceil(maxy)));
  for (int py = y0; py <= y1; py++)
    for (int px = x0; px <= x1; px++) {
      R X = px + 0.5L, Y = py + 0.5L, e[3];
      bool in = true;
      for (int i = 0; i < 3; i++) {
        const RasterVertex &p = *v[i], &q = *v[(i + 1) % 3];
        e[i] = cross(p, q, X, Y);
        R dx = R(q.x) - p.x, dy = R(q.y) - p.y;
        bool topLeft = dy < 0 || (dy == 0 && dx < 0);
        in = in && (e[i] > 0 || (e[i] == 0 && topLeft));
      }
      if (!in) continue;
      // e[1] is the edge opposite vertex 0, e[2] opposite 1, e[0] opposite 2.
      R l0 = e[1] / area, l1 = e[2] / area, l2 = e[0] / area;
      RefPixel rp{px, py, {}};
      const float RasterVertex::*ch[4] = {&RasterVertex::b, &RasterVertex::g, &RasterVertex::r, &RasterVertex::a};
      for (int k = 0; k < 4; k++)
        rp.bgra[k] = double(l0 * (a.*ch[k]) + l1 * (b.*ch[k]) + l2 * (c.*ch[k]));
      out.push_back(rp);
    }
  return out;
}

// Compares one triangle drawn by the pipeline (over a cleared surface)
// with the reference: same pixels, every channel within 1.
::testing::AssertionResult matchesReference(const RasterPipeline &p, RasterSurface &s,
                                            const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
  rasterClear(s, 0, 0, 0xFFFF);
  rasterTriangle(s, p, a, b, c);
  std::vector<int> want(size_t(s.width) * s.height, -1);
  std::vector<RefPixel> ref = reference(a, b, c, s.width, s.height);
  for (size_t i = 0; i < ref.size(); i++) want[size_t(s.height - 1 - ref[i].y) * s.width + ref[i].x] = int(i);
  for (int y = 0; y < s.height; y++)
    for (int x = 0; x < s.width; x++) {
      uint32_t got = s.at(x, y);
      int r = want[size_t(s.height - 1 - y) * s.width + x];
      if ((got != 0) != (r >= 0))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") " << (r >= 0 ? "missed" : "drawn outside")
               << " for (" << a.x << ", " << a.y << ") (" << b.x << ", " << b.y << ") (" << c.x
               << ", " << c.y << ")";
      if (r < 0) continue;
      for (int k = 0; k < 4; k++) {
        double e = std::clamp(ref[size_t(r)].bgra[k], 0.0, 255.0);
        if (std::fabs(channel(got, 8 * k) - e) > 1.0)
          return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") channel " << k
                                               << " is " << channel(got, 8 * k) << ", reference " << e;
      }
    }
  for (int i = 0; i < kRasterPad; i++)
    if (s.color[size_t(s.width) * s.height + i] != 0) return ::testing::AssertionFailure() << "padding written";
  return ::testing::AssertionSuccess();
}


TEST(Raster, CoverageAndColourMatchTheReference) {
  // An odd width, so that span groups run over row ends and the padding.
  RasterSurface s;
  s.resize(90, 70);
  RasterPipeline p;
  rasterCompile(p, plainStates());
  std::mt19937 rng(12345);
  auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto col = [&] { return float(uni(-40, 300)); };  // beyond 0..255 too: clamped
  // Alpha stays above 0 so that a covered pixel is never 0.
  auto pt = [&](double x, double y) { return vtx(snapSixteenth(x), snapSixteenth(y), 1, col(), col(), col(), float(uni(40, 300))); };
  for (int n = 0; n < 3000; n++) {
    RasterVertex v[3];
    switch (n % 5) {
      case 0: {  // a few pixels, down to none, near the surface's edges too
        double cx = uni(-4, 94), cy = uni(-4, 74);
        for (auto &q : v) q = pt(cx + uni(-5, 5), cy + uni(-9, 9));
        break;
      }
      case 1:  // small to large
        for (auto &q : v) q = pt(uni(-10, 100), uni(-10, 80));
        break;
      case 2: {  // slivers: the third point a sixteenth or so off the line of the others
        double x0 = uni(-20, 110), y0 = uni(-20, 90), dx = uni(-120, 120), dy = uni(-120, 120);
        double t = uni(0, 1), off = std::floor(uni(-2, 3)) / 16.0;
        v[0] = pt(x0, y0);
        v[1] = pt(x0 + dx, y0 + dy);
        v[2] = pt(x0 + t * dx + off, y0 + t * dy - off);
        break;
      }
      case 3:  // huge: most of the surface and far beyond
        for (auto &q : v) q = pt(uni(-1e5, 1e5), uni(-1e5, 1e5));
        break;
      default:  // on pixel centres and half-pixel grid lines: fill rule ties everywhere
        for (auto &q : v) q = pt(std::floor(uni(-5, 95)) + 0.5 * std::floor(uni(0, 2)), std::floor(uni(-5, 75)) + 0.5);
        break;
    }
    ASSERT_TRUE(matchesReference(p, s, v[0], v[1], v[2])) << "triangle " << n;
  }
}

// The same comparison on large surfaces, of even and odd sizes, on each
// loop: triangles up to about a hundred pixels across anywhere on the
// surface, its edges included. Only the triangle's neighbourhood is
// compared and cleared after each one; the whole surface is checked to be
// untouched elsewhere every few dozen triangles.
TEST_P(RasterOnEachLoop, CoverageAndColourAtLargeAndOddSizes) {
  const struct {
    int w, h;
  } sizes[] = {{1280, 960}, {1001, 751}};
  for (const auto &sz : sizes) {
    RasterPipeline p;
    RasterSurface s;
    rasterCompile(p, plainStates(), GetParam());
    s.resize(sz.w, sz.h);
    rasterClear(s, 0, 0, 0xFFFF);
    std::mt19937 rng(4242 + unsigned(sz.w));
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto col = [&] { return float(uni(-40, 300)); };
    auto pt = [&](double x, double y) { return vtx(snapSixteenth(x), snapSixteenth(y), 1, col(), col(), col(), float(uni(40, 300))); };
    for (int n = 0; n < 240; n++) {
      const double cx = uni(-10, sz.w + 10), cy = uni(-10, sz.h + 10);
      const double r = n % 3 == 0 ? 5 : n % 3 == 1 ? 20 : 60;
      RasterVertex v[3];
      for (auto &q : v) q = pt(cx + uni(-r, r), cy + uni(-r, r));
      if (n % 7 == 0)  // on pixel centres and half-pixel lines: fill rule ties
        for (auto &q : v) q.x = float(std::floor(q.x) + 0.5), q.y = float(std::floor(q.y));
      const std::vector<RefPixel> ref = reference(v[0], v[1], v[2], sz.w, sz.h);
      const int x0 = std::max(0, int(cx - r) - 8), x1 = std::min(sz.w, int(cx + r) + 9);
      const int y0 = std::max(0, int(cy - r) - 8), y1 = std::min(sz.h, int(cy + r) + 9);
      rasterTriangle(s, p, v[0], v[1], v[2]);
      for (const RefPixel &rp : ref) {
        const uint32_t got = s.at(rp.x, rp.y);
        ASSERT_NE(got, 0u) << "pixel (" << rp.x << ", " << rp.y << ") missed, " << sz.w << " x " << sz.h
                           << ", triangle " << n;
        for (int c = 0; c < 4; c++)
          ASSERT_NEAR(channel(got, 8 * c), std::clamp(rp.bgra[c], 0.0, 255.0), 1.0)
              << "pixel (" << rp.x << ", " << rp.y << ") channel " << c << ", triangle " << n;
      }
      size_t drawn = 0;
      for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
          drawn += s.at(x, y) != 0;
          s.at(x, y) = 0;
        }
      ASSERT_EQ(drawn, ref.size()) << "pixels drawn outside, " << sz.w << " x " << sz.h << ", triangle " << n;
      if (n % 40 == 39) {
        ASSERT_TRUE(std::all_of(s.color.begin(), s.color.end(), [](uint32_t c) { return c == 0; }))
            << "drawn far outside, by triangle " << n;
      }
    }
  }
}

// Each covered pixel gets the one blend of a single layer; a pixel blended
// twice or missed shows.
void expectMeshBlendedOnce(const RasterPipeline &p) {
  RasterSurface s;
  s.resize(64, 48);
  rasterClear(s, 0x0000FF, 0, 0xFFFF);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> jitter(-40, 40);  // in sixteenths
  const int n = 8;
  RasterVertex grid[n + 1][n + 1];
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++) {
      // Inner vertices jittered; the border stays straight, at 4 .. 60 x 4 .. 44.
      double x = 4 + 7 * i + ((i > 0 && i < n) ? jitter(rng) / 16.0 : 0);
      double y = 4 + 5 * j + ((j > 0 && j < n) ? jitter(rng) / 16.0 : 0);
      grid[i][j] = vtx(x, y, 0.5f, 255, 0, 0, 128);
    }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      const RasterVertex &a = grid[i][j], &b = grid[i + 1][j], &c = grid[i + 1][j + 1], &d = grid[i][j + 1];
      // Alternate diagonals and windings.
      if ((i + j) % 2) {
        rasterTriangle(s, p, a, b, c);
        rasterTriangle(s, p, a, d, c);
      } else {
        rasterTriangle(s, p, b, d, a);
        rasterTriangle(s, p, b, c, d);
      }
    }
  const uint32_t once = 0x80800000u | 0x7F;  // alpha 128, red 128, blue 127
  for (int y = 0; y < s.height; y++)
    for (int x = 0; x < s.width; x++) {
      bool inside = x >= 4 && x < 60 && y >= 4 && y < 44;
      ASSERT_EQ(s.at(x, y), inside ? once : 0x0000FFu) << "pixel " << x << ", " << y;
    }
}

TEST_P(RasterOnEachLoop, SharedEdgesAreDrawnOnce) {
  RasterStates st = plainStates();
  st.blendRgbSrc = kRasterBlendSrcAlpha;
  st.blendRgbDst = kRasterBlendOneMinusSrcAlpha;
  RasterPipeline p;
  rasterCompile(p, st, GetParam());
  expectMeshBlendedOnce(p);
}

// Triangles of a few pixels meeting on pixel centres, where only the fill
// rule decides who owns a pixel: meshes of 3 to 7 pixel cells with corners
// on pixel centres (shared horizontal and vertical edges run through rows
// and columns of centres; 3 pixels takes the four-column loop), and fans
// around a pixel centre with whole and half pixel spokes. Each pixel the
// reference covers is blended exactly once and no other is touched, on
// each loop.
TEST_P(RasterOnEachLoop, SmallTrianglesMeetingOnPixelCentresAreDrawnOnce) {
  struct Tri {
    RasterVertex a, b, c;
  };
  std::vector<std::vector<Tri>> scenes;
  std::vector<int> areas;  // pixels a mesh covers; -1 for a fan
  auto at = [](double x, double y) { return vtx(x, y, 0.5f, 255, 0, 0, 128); };
  for (int cell = 3; cell <= 7; cell++) {
    std::vector<Tri> mesh;
    const int n = 4;
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        RasterVertex a = at(2.5 + cell * i, 3.5 + cell * j), b = at(2.5 + cell * (i + 1), 3.5 + cell * j),
                 c = at(2.5 + cell * (i + 1), 3.5 + cell * (j + 1)), d = at(2.5 + cell * i, 3.5 + cell * (j + 1));
        if ((i + j) % 2) {
          mesh.push_back({a, b, c});
          mesh.push_back({a, d, c});
        } else {
          mesh.push_back({b, d, a});
          mesh.push_back({b, c, d});
        }
      }
    scenes.push_back(mesh);
    areas.push_back(n * cell * n * cell);
  }
  for (double scale : {1.0, 1.5}) {
    // Spokes from (20.5, 17.5) to a ring: at scale 1 the ring is on pixel
    // centres and the spokes along the axes and diagonals run through
    // centres; at 1.5 the ring is on the half-pixel grid.
    const double ring[8][2] = {{3, 0}, {2, 2}, {0, 3}, {-2, 3}, {-3, 0}, {-3, -3}, {0, -2}, {3, -3}};
    std::vector<Tri> fan;
    for (int k = 0; k < 8; k++) {
      const double *p = ring[k], *q = ring[(k + 1) % 8];
      RasterVertex c = at(20.5, 17.5), u = at(20.5 + scale * p[0], 17.5 + scale * p[1]),
               v = at(20.5 + scale * q[0], 17.5 + scale * q[1]);
      if (k % 2)
        fan.push_back({c, u, v});
      else
        fan.push_back({v, u, c});
    }
    scenes.push_back(fan);
    areas.push_back(-1);
  }

  const int w = 40, h = 36;
  RasterStates st = plainStates();
  st.blendRgbSrc = kRasterBlendSrcAlpha;
  st.blendRgbDst = kRasterBlendOneMinusSrcAlpha;
  const uint32_t once = 0x80800000u | 0x7F, background = 0x0000FFu;
  for (size_t n = 0; n < scenes.size(); n++) {
    std::vector<int> count(size_t(w) * h, 0);
    for (const Tri &t : scenes[n])
      for (const RefPixel &r : reference(t.a, t.b, t.c, w, h)) count[size_t(r.y) * w + r.x]++;
    int covered = 0;
    for (int c : count) {
      ASSERT_LE(c, 1) << "the reference itself covers a pixel twice, scene " << n;
      covered += c;
    }
    if (areas[n] >= 0) {
      ASSERT_EQ(covered, areas[n]) << "a mesh covers its area, scene " << n;
    }
    RasterPipeline p;
    rasterCompile(p, st, GetParam());
    if (GetParam() == RasterLoops::avx2 || GetParam() == RasterLoops::avx512) {
      ASSERT_NE(p.small, nullptr) << "the small-triangle loop";
    }
    RasterSurface s;
    s.resize(w, h);
    rasterClear(s, background, 0, 0xFFFF);
    for (const Tri &t : scenes[n]) rasterTriangle(s, p, t.a, t.b, t.c);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        ASSERT_EQ(s.at(x, y), count[size_t(y) * w + x] ? once : background)
            << "pixel " << x << ", " << y << ", scene " << n;
  }
}

TEST(Raster, BlendingMixesSourceOverDestination) {
  RasterStates st = programStates();
  st.fogMode = kRasterFogOff;
  RasterPipeline p;
  rasterCompile(p, st);
  RasterSurface s;
  s.resize(16, 16);
  const struct {
    float alpha;
    uint32_t want;
  } cases[] = {
      {128, 0x80800000u | 127},  // half red over blue
      {255, 0xFFFF0000u},        // replaces
      {0, 0x000000FFu},          // keeps the colour, alpha written as the source's
  };
  for (const auto &t : cases) {
    rasterClear(s, 0x0000FF, 77, 0xFFFF);
    rasterTriangle(s, p, vtx(0, 0, 1, 255, 0, 0, t.alpha), vtx(16, 0, 1, 255, 0, 0, t.alpha),
                   vtx(0, 16, 1, 255, 0, 0, t.alpha));
    EXPECT_EQ(s.at(2, 2), t.want) << "alpha " << t.alpha;
    EXPECT_EQ(s.at(15, 15), 0x4D0000FFu) << "outside untouched";
  }
}

// The clear reaches every word of both buffers, the padding included,
// whatever the buffers' sizes and however it is shared out in parts: the
// fill's aligned middle, its first words and its last ones all show.
TEST(Raster, ClearFillsEveryWordOfBothBuffers) {
  const struct {
    int w, h, parts;
  } cases[] = {{1, 1, 1}, {7, 3, 1}, {33, 17, 3}, {640, 480, 1}, {640, 480, 7}, {1001, 751, 2}};
  for (const auto &c : cases) {
    RasterSurface s;
    s.resize(c.w, c.h);
    std::fill(s.color.begin(), s.color.end(), 0xDEADBEEFu);
    std::fill(s.depth.begin(), s.depth.end(), 12345);
    for (int part = 0; part < c.parts; part++) rasterClearPart(s, 0xAB123456u, 0x7E, 0, part, c.parts);
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " in " << c.parts);
    const uint32_t colour = 0x7E123456u;  // the alpha replaces the colour's top byte
    const int32_t depth = rasterDepthOfOow(1.0f);
    for (size_t i = 0; i < s.color.size(); i++) {
      ASSERT_EQ(s.color[i], colour) << "colour word " << i;
      ASSERT_EQ(s.depth[i], depth) << "depth word " << i;
    }
  }
}

// The streaming copy and fill write exactly their stretch, at every
// start within a cache line and every length around a few lines: the
// streamed middle, the plain ends, and stretches too short for a line.
TEST(Raster, StreamingStoresWriteTheirStretchAndNothingElse) {
  alignas(64) uint32_t to[128];
  uint32_t from[128];
  for (int i = 0; i < 128; i++) from[i] = 0x1000u + uint32_t(i);
  for (int start = 0; start < 20; start++)
    for (int n = 0; n <= 90; n++)
      for (bool fill : {false, true}) {
        std::fill(to, to + 128, 0xDEADBEEFu);
        if (fill)
          rasterStreamFill32(to + start, size_t(n), 7u);
        else
          rasterStream32(to + start, from, size_t(n));
        rasterStreamDone();
        for (int i = 0; i < 128; i++) {
          const bool in = i >= start && i < start + n;
          const uint32_t want = !in ? 0xDEADBEEFu : fill ? 7u : from[i - start];
          ASSERT_EQ(to[i], want) << (fill ? "fill" : "copy") << " of " << n << " from word " << start << ": word " << i;
        }
      }
}

TEST(Raster, DepthNearerWinsEqualDrawsClearIsFarthest) {
  RasterStates st = programStates();
  st.fogMode = kRasterFogOff;
  RasterPipeline p;
  rasterCompile(p, st);
  RasterSurface s;
  s.resize(8, 8);
  auto quad = [&](float w, float r, float g, float b) {
    RasterVertex v[4] = {vtx(0, 0, 1 / w, r, g, b), vtx(8, 0, 1 / w, r, g, b), vtx(8, 8, 1 / w, r, g, b),
                     vtx(0, 8, 1 / w, r, g, b)};
    rasterTriangle(s, p, v[0], v[1], v[2]);
    rasterTriangle(s, p, v[0], v[2], v[3]);
  };
  // The clear depth is behind even w far beyond the fog range.
  rasterClear(s, 0, 0, 0xFFFF);
  quad(150000, 0, 0, 255);
  EXPECT_EQ(s.at(4, 4), 0xFF0000FFu);
  // Nearer wins in either order; w = 100,000 and 100,100 still ordered.
  quad(100100, 0, 255, 0);
  EXPECT_EQ(s.at(4, 4), 0xFF00FF00u);
  quad(100000, 255, 0, 0);
  EXPECT_EQ(s.at(4, 4), 0xFFFF0000u);
  quad(100050, 0, 255, 0);
  EXPECT_EQ(s.at(4, 4), 0xFFFF0000u) << "farther one drawn over a written depth";
  // Equal depth draws (less-or-equal).
  quad(100000, 0, 0, 255);
  EXPECT_EQ(s.at(4, 4), 0xFF0000FFu);
  // Near the eye too.
  rasterClear(s, 0, 0, 0xFFFF);
  quad(1.0f, 10, 10, 10);
  quad(1.001f, 20, 20, 20);
  EXPECT_EQ(s.at(4, 4), 0xFF0A0A0Au);
  EXPECT_EQ(s.depth[0], rasterDepthOfOow(1.0f)) << "depth written";
  // A board depth value clears to the depth of its w: 0 is w = 1.
  rasterClear(s, 0, 0, 0);
  quad(1.5f, 30, 30, 30);
  EXPECT_EQ(s.at(4, 4), 0u);
  quad(1.0f, 30, 30, 30);
  EXPECT_EQ(s.at(4, 4), 0xFF1E1E1Eu);

  // With depth writes off, the test still applies and nothing is recorded.
  st.depthMask = 0;
  rasterCompile(p, st);
  rasterClear(s, 0, 0, 0xFFFF);
  quad(10, 255, 0, 0);
  quad(20, 0, 255, 0);
  EXPECT_EQ(s.at(4, 4), 0xFF00FF00u);
  EXPECT_EQ(s.depth[0], INT32_MAX);
}

TEST(Raster, ExponentialTableFog) {
  RasterPipeline p;
  rasterCompile(p, programStates());
  // The curve, within 2/255, over the w such a board covers; never falling.
  int last = 0;
  for (double w = 1; w <= 65535; w *= 1.001) {
    int f = rasterFogAmount(p, float(1.0 / w));
    ASSERT_NEAR(f / 255.0, 1.0 - std::exp(-w / 2000.0), 2.0 / 255.0) << "w " << w;
    ASSERT_GE(f, last) << "w " << w;
    last = f;
  }
  EXPECT_EQ(rasterFogAmount(p, 1.0f), 0);
  EXPECT_EQ(rasterFogAmount(p, 2.0f), 0) << "w below 1";
  EXPECT_NEAR(rasterFogAmount(p, 1 / 2000.0f) / 255.0, 0.632, 0.01);
  EXPECT_EQ(rasterFogAmount(p, 1e-7f), 255);

  // In the picture: applied before the blend, toward the fog colour.
  RasterStates st = programStates();
  st.fogColor = 0x406080;
  rasterCompile(p, st);
  RasterSurface s;
  s.resize(8, 8);
  auto tri = [&](float w, float a) {
    rasterClear(s, 0, 0, 0xFFFF);
    rasterTriangle(s, p, vtx(0, 0, 1 / w, 255, 255, 255, a), vtx(16, 0, 1 / w, 255, 255, 255, a),
                   vtx(0, 16, 1 / w, 255, 255, 255, a));
    return s.at(1, 1);
  };
  EXPECT_EQ(tri(1, 255), 0xFFFFFFFFu) << "near keeps its colour";
  EXPECT_EQ(tri(60000, 255), 0xFF406080u) << "far is the fog colour";
  uint32_t mid = tri(2000, 255);
  EXPECT_NEAR(channel(mid, 16), 255 + (0x40 - 255) * 0.632, 2.5);
  EXPECT_NEAR(channel(mid, 0), 255 + (0x80 - 255) * 0.632, 2.5);
  EXPECT_EQ(tri(60000, 128), 0x80203040u) << "fogged, then half over black";
}

// The vector loops (and the small loop where there is one) give exactly
// the pixels and depths of the plain loop for every combination of the
// states they are specialised for: each depth compare with and without
// depth writes, depth buffering off, fog off and by table, no blending and
// alpha blending, over many overlapping triangles of every size.
TEST_P(RasterVectorLoops, EveryStateCombinationEqualsThePlainLoop) {
  std::vector<RasterStates> combos;
  for (int fn = kRasterNever; fn <= kRasterAlways + 1; fn++)  // one past ALWAYS: depth buffering off
    for (int write = 0; write < 2; write++)
      for (int fog : {kRasterFogOff, kRasterFogTable})
        for (bool blend : {false, true}) {
          RasterStates st = programStates();
          if (fn > kRasterAlways)
            st.depthMode = kRasterDepthOff;
          else
            st.depthFunction = fn;
          st.depthMask = write;
          st.fogMode = fog;
          st.blendRgbSrc = blend ? kRasterBlendSrcAlpha : kRasterBlendOne;
          st.blendRgbDst = blend ? kRasterBlendOneMinusSrcAlpha : kRasterBlendZero;
          combos.push_back(st);
        }
  for (size_t k = 0; k < combos.size(); k++) {
    const RasterStates &st = combos[k];
    SCOPED_TRACE(testing::Message() << "depth " << (st.depthMode ? st.depthFunction : -1) << ", write "
                                    << st.depthMask << ", fog " << st.fogMode << ", blend " << st.blendRgbSrc);
    RasterPipeline fast, plain;
    rasterCompile(fast, st, GetParam());
    rasterCompile(plain, st, RasterLoops::plain);
    ASSERT_STREQ(fast.spanName, rasterLoopsName(GetParam())) << "the loops asked for";
    RasterSurface a, b;
    a.resize(101, 67);
    b.resize(101, 67);
    // The clear's depth in the middle of the triangles' (w = 256): every
    // compare passes for some of them and fails for others.
    rasterClear(a, 0x123456, 9, 0x8000);
    rasterClear(b, 0x123456, 9, 0x8000);
    std::mt19937 rng(99 + unsigned(k));
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int n = 0; n < 300; n++) {
      RasterVertex v[3];
      // Every other one small: the small-triangle loop where there is one.
      const double cx = uni(-5, 105), cy = uni(-5, 72), r = n % 2 ? 80 : 6;
      // Depths near the clear's, and equal at times, for the equality compares.
      const float oow = n % 3 == 0 ? 1 / 256.0f : float(1 / uni(1, 70000));
      for (auto &q : v)
        q = vtx(snapSixteenth(cx + uni(-r, r)), snapSixteenth(cy + uni(-r, r)), n % 3 == 0 ? oow : float(1 / uni(1, 70000)),
                float(uni(0, 255)), float(uni(0, 255)), float(uni(0, 255)), float(uni(-20, 275)));
      if (n % 5 == 2) {
        // One alpha at every corner: opaque at 255 and above (the loops
        // may leave out the blend), blended just below.
        const float alphas[] = {254, 255, 300};
        for (auto &q : v) q.a = alphas[n / 5 % 3];
      }
      if (n % 5 == 3) {
        // Alpha from 300 on a level edge to 0 at the third corner: no
        // step along the rows, only across them.
        v[1].y = v[0].y;
        v[0].a = v[1].a = 300;
        v[2].a = 0;
      }
      if (n % 4 == 0) {
        // Half of a thin band rising one row across the surface: the
        // spans of neighbouring rows at opposite ends of the row.
        double y = std::floor(uni(0, 60)), right = 101 + std::floor(uni(0, 8)), t = 0.0625 * std::floor(uni(1, 3));
        double y0 = y + 0.5 - t, y1 = y + 1.5 - t;
        v[0].x = -3, v[0].y = float(y0);
        v[1].x = float(right), v[1].y = float(n % 8 ? y1 : y1 + 2 * t);
        v[2].x = n % 8 ? float(right) : -3.0f, v[2].y = float(n % 8 ? y1 + 2 * t : y0 + 2 * t);
      }
      rasterTriangle(a, fast, v[0], v[1], v[2]);
      rasterTriangle(b, plain, v[0], v[1], v[2]);
    }
    ASSERT_TRUE(a.color == b.color) << "colours";
    ASSERT_TRUE(a.depth == b.depth) << "depths";
  }
}

// The states the vector loops are not made for go to the plain loop, with
// its pixels, whichever loops were asked for: fog by the pixel's alpha,
// alpha not iterated, an alpha test, other blend factors.
TEST_P(RasterVectorLoops, OtherStatesTakeThePlainLoop) {
  const struct {
    const char *what;
    void (*set)(RasterStates &);
  } cases[] = {
      {"fog by alpha", [](RasterStates &st) { st.fogMode = kRasterFogIteratedAlpha; }},
      {"fog by an unknown mode", [](RasterStates &st) { st.fogMode = 7; }},
      {"alpha 255", [](RasterStates &st) { st.alphaSource = kRasterAlphaOpaque; }},
      {"alpha test", [](RasterStates &st) { st.alphaTest = kRasterGreater; }},
      {"colour times colour", [](RasterStates &st) { st.blendRgbSrc = kRasterBlendSrcColor; }},
      {"destination alpha", [](RasterStates &st) { st.blendRgbDst = kRasterBlendDstAlpha; }},
      {"alpha blended", [](RasterStates &st) { st.blendAlphaSrc = kRasterBlendSrcAlpha; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RasterStates st = programStates();
    c.set(st);
    RasterPipeline asked, plain;
    rasterCompile(asked, st, GetParam());
    rasterCompile(plain, st, RasterLoops::plain);
    EXPECT_STREQ(asked.spanName, "plain");
    RasterSurface a, b;
    a.resize(64, 48);
    b.resize(64, 48);
    rasterClear(a, 0x123456, 200, 0xFFFF);
    rasterClear(b, 0x123456, 200, 0xFFFF);
    std::mt19937 rng(5);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int n = 0; n < 40; n++) {
      RasterVertex v[3];
      const double cx = uni(0, 64), cy = uni(0, 48), r = n % 2 ? 30 : 5;
      for (auto &q : v)
        q = vtx(snapSixteenth(cx + uni(-r, r)), snapSixteenth(cy + uni(-r, r)), float(1 / uni(1, 60000)),
                float(uni(0, 255)), float(uni(0, 255)), float(uni(0, 255)), float(uni(0, 255)));
      rasterTriangle(a, asked, v[0], v[1], v[2]);
      rasterTriangle(b, plain, v[0], v[1], v[2]);
    }
    EXPECT_TRUE(a.color == b.color) << "colours";
    EXPECT_TRUE(a.depth == b.depth) << "depths";
  }
}

// Triangles drawn several at a time (rasterTriangles, whose set-up takes
// eight in vector lanes) give the pixels and depths of the same triangles
// drawn one by one with the plain loop, in order, on every size: small
// ones anywhere (the picture's edges included), with vertices on pixel
// centres and half-pixel lines, either winding, degenerate, medium, huge
// and non-finite ones among them, oow of either sign and zero, colours
// far out of range, and runs that do not fill a group of eight. The
// narrow picture is narrower than a small triangle's box may be wide.
TEST_P(RasterVectorLoops, TrianglesSetUpTogetherEqualOneByOne) {
  const struct {
    int w, h;
  } sizes[] = {{640, 480}, {1280, 960}, {1001, 751}, {13, 9}};
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto &sz : sizes) {
    RasterPipeline fast, plain;
    rasterCompile(fast, programStates(), GetParam());
    rasterCompile(plain, programStates(), RasterLoops::plain);
    RasterSurface a, b;
    a.resize(sz.w, sz.h);
    b.resize(sz.w, sz.h);
    rasterClear(a, 0x203040, 0, 0xFFFF);
    rasterClear(b, 0x203040, 0, 0xFFFF);
    std::mt19937 rng(77 + unsigned(sz.w));
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto col = [&] { return float(uni(-40, 300)); };
    std::vector<RasterVertex> v;
    for (int n = 0; n < 6000; n++) {
      const double cx = uni(-6, sz.w + 6), cy = uni(-6, sz.h + 6);
      const double r = n % 10 == 9 ? 40 : n % 10 == 8 ? 12 : 4;
      const float oow = float(1 / uni(1, 60000));
      RasterVertex t[3];
      for (auto &q : t) q = vtx(snapSixteenth(cx + uni(-r, r)), snapSixteenth(cy + uni(-r, r)), oow * float(uni(0.9, 1.1)), col(),
                                col(), col(), col());
      switch (n % 13) {
        case 0:  // on pixel centres and half-pixel lines: fill rule ties
          for (auto &q : t) q.x = float(std::floor(q.x) + 0.5 * std::floor(uni(0, 2))), q.y = float(std::floor(q.y) + 0.5);
          break;
        case 1:  // a level top or bottom edge
          t[1].y = t[0].y;
          break;
        case 2:  // a vertical edge through centres
          t[1].x = t[0].x = float(std::floor(t[0].x) + 0.5);
          break;
        case 3:  // no area
          t[2] = t[1];
          break;
        case 4:  // behind the eye, at zero of either sign
          t[0].oow = -t[0].oow, t[1].oow = n % 2 ? 0.0f : -0.0f;
          break;
        case 5:  // a steep sliver: colour slopes beyond the lanes' range
          t[1] = t[0], t[1].x += 0.0625f, t[1].y += 3, t[1].r = 30000, t[2].r = -30000;
          break;
        case 6:  // huge or not finite
          t[n % 2].x = n % 4 < 2 ? 1e9f : inf;
          break;
        case 7: {  // across the picture, rising two rows: the lower row's run at the left end, the upper's at the right
          const double y = std::floor(uni(-1, sz.h)) + (n % 2 ? 0 : 0.25);
          t[0].x = -4, t[0].y = float(y);
          t[1].x = float(sz.w + 3), t[1].y = float(y + 2);
          t[2].x = -1, t[2].y = float(y);
          break;
        }
        default:
          break;
      }
      v.insert(v.end(), t, t + 3);
    }
    // In runs of every length from 1 to 20, so that groups start anywhere.
    for (size_t i = 0, run = 1; i < v.size() / 3; i += run, run = run % 20 + 1)
      rasterTriangles(a, fast, &v[3 * i], std::min(run, v.size() / 3 - i));
    for (size_t i = 0; i < v.size(); i += 3) rasterTriangle(b, plain, v[i], v[i + 1], v[i + 2]);
    EXPECT_TRUE(a.color == b.color) << "colours, " << sz.w << " x " << sz.h;
    EXPECT_TRUE(a.depth == b.depth) << "depths, " << sz.w << " x " << sz.h;
  }
}

// The board's look: each channel one of the 5-6-5 levels, written back
// with its high bits repeated below (black and white kept), the alpha
// kept; a flat colour over a 4 x 4 cell takes the level above on as many
// pixels as its distance to the level below asks (within half a pixel:
// sixteen different thresholds), and the pattern repeats every four
// pixels either way.
TEST(Raster, TheBoardsLookDithersToFiveSixFiveLevels) {
  for (int v = 0; v < 256; v++) {
    const uint32_t c = 0x7F000000u | uint32_t(v) << 16 | uint32_t(255 - v) << 8 | uint32_t(v);
    const std::vector<uint32_t> flat(8, c);
    uint32_t cell[8][8];
    for (int y = 0; y < 8; y++) rasterBoardLook(cell[y], flat.data(), 8, 4, y + 1);
    const struct {
      int shift, bits, value;
    } channels[] = {{16, 5, v}, {8, 6, 255 - v}, {0, 5, v}};
    for (const auto &ch : channels) {
      SCOPED_TRACE(testing::Message() << "value " << ch.value << ", channel at bit " << ch.shift);
      const int levels = (1 << ch.bits) - 1;
      const int below = ch.value * levels / 255;
      int ups = 0;
      for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
          const int got = channel(cell[y][x], ch.shift), q = got >> (8 - ch.bits);
          ASSERT_EQ(got, q << (8 - ch.bits) | q >> (2 * ch.bits - 8)) << "a level written back, at " << x << ", " << y;
          ASSERT_TRUE(q == below || q == below + 1) << "the levels either side, at " << x << ", " << y;
          ASSERT_EQ(cell[y][x], cell[(y + 4) % 8][(x + 4) % 8]) << "every four pixels";
          ASSERT_EQ(cell[y][x] >> 24, 0x7Fu) << "alpha kept";
          if (x < 4 && y < 4) ups += q - below;
        }
      const double frac = double(ch.value * levels % 255) / 255.0;
      EXPECT_NEAR(ups, 16 * frac, 0.5) << "pixels at the level above in a 4 x 4 cell";
    }
  }
}

TEST(Raster, PartlyOffScreenDrawsTheOnScreenPartOfTheWhole) {
  // The same triangle on the small surface and, shifted by whole pixels,
  // wholly inside a large one.
  const int w = 40, h = 30, shift = 600;
  RasterSurface small, big;
  small.resize(w, h);
  big.resize(w + 2 * shift, h + 2 * shift);
  RasterPipeline p;
  rasterCompile(p, plainStates());
  std::mt19937 rng(3);
  auto uni = [&](double lo, double hi) { return snapSixteenth(std::uniform_real_distribution<double>(lo, hi)(rng)); };
  for (int n = 0; n < 60; n++) {
    RasterVertex v[3], u[3];
    for (int i = 0; i < 3; i++) {
      v[i] = vtx(uni(-shift, w + shift), uni(-shift, h + shift), 1, float(uni(0, 255)), float(uni(0, 255)),
                 float(uni(0, 255)), 255);
      u[i] = v[i];
      u[i].x += shift;
      u[i].y += shift;
    }
    rasterClear(small, 0, 0, 0xFFFF);
    rasterClear(big, 0, 0, 0xFFFF);
    rasterTriangle(small, p, v[0], v[1], v[2]);
    rasterTriangle(big, p, u[0], u[1], u[2]);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint32_t a = small.at(x, y), b = big.at(x + shift, y + shift);
        ASSERT_EQ(a >> 24, b >> 24) << "coverage at " << x << ", " << y << ", triangle " << n;
        for (int k = 0; k < 3; k++) ASSERT_NEAR(channel(a, 8 * k), channel(b, 8 * k), 1);
      }
  }
}

TEST(Raster, HugeAndNonFiniteCoordinatesStayInTheBuffers) {
  RasterSurface s;
  s.resize(64, 48);
  RasterPipeline p;
  rasterCompile(p, programStates());
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Far beyond the screen on every side: the whole surface, exactly as the
  // reference has it.
  RasterPipeline plain;
  rasterCompile(plain, plainStates());
  RasterVertex a = vtx(-1e7, -1e7, 1, 10, 20, 30), b = vtx(1e7, -1e7, 1, 200, 20, 30), c = vtx(0, 1e7, 1, 10, 220, 30);
  EXPECT_TRUE(matchesReference(plain, s, a, b, c));
  EXPECT_TRUE(matchesReference(plain, s, vtx(-1e7, 20.5), vtx(1e7, 21), vtx(30, 1e7)));
  EXPECT_TRUE(matchesReference(plain, s, vtx(-1e7, 1e7), vtx(31.25, 10), vtx(1e7, 1e7 + 16)));
  // Beyond the exact range: clipped first, still covering the right part
  // where the cut is well conditioned.
  auto covered = [&](const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
    rasterClear(s, 0, 0, 0xFFFF);
    rasterTriangle(s, plain, a, b, c);
    int n = 0;
    for (int y = 0; y < s.height; y++)
      for (int x = 0; x < s.width; x++) n += s.at(x, y) == 0xFFFFFFFFu;
    return n;
  };
  EXPECT_EQ(covered(vtx(-1e30, -1e30), vtx(1e30, -1e30), vtx(0, 1e30)), 64 * 48);
  EXPECT_EQ(covered(vtx(-1e30, 24), vtx(1e30, 24), vtx(-1e30, 1e30)), 64 * 24) << "upper half";
  EXPECT_EQ(covered(vtx(1e9, 1e9), vtx(-1e9, -1e9), vtx(-1e9, 1e9)), 47 * 48 / 2)
      << "above the diagonal through pixel centres, which is a right edge here";

  // Non-finite input in any field: dropped.
  rasterClear(s, 0x010203, 0, 0xFFFF);
  const float bad[] = {nan, inf, -inf};
  for (float f : bad)
    for (int field = 0; field < 7; field++) {
      RasterVertex v[3] = {vtx(1, 1), vtx(60, 2), vtx(30, 45)};
      float *fields[7] = {&v[1].x, &v[1].y, &v[1].oow, &v[1].r, &v[1].g, &v[1].b, &v[1].a};
      *fields[field] = f;
      rasterTriangle(s, p, v[0], v[1], v[2]);
    }
  for (size_t i = 0; i < size_t(s.width) * s.height; i++) ASSERT_EQ(s.color[i], 0x010203u);
  // Absurd finite values everywhere: no crash, nothing beyond the buffers.
  const float wild[] = {0, 1e-30f, -1e-30f, 3e38f, -3e38f, 1e7f, -1e7f, 33554432.0f, 33554436.0f, 0.03125f};
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pick(0, int(std::size(wild)) - 1);
  for (int n = 0; n < 3000; n++) {
    RasterVertex v[3];
    for (auto &q : v)
      q = vtx(wild[pick(rng)], wild[pick(rng)], wild[pick(rng)], wild[pick(rng)], wild[pick(rng)],
              wild[pick(rng)], wild[pick(rng)]);
    rasterTriangle(s, p, v[0], v[1], v[2]);
  }
  for (int i = 0; i < kRasterPad; i++) {
    EXPECT_EQ(s.color[size_t(s.width) * s.height + i], 0x010203u);
    EXPECT_EQ(s.depth[size_t(s.width) * s.height + i], INT32_MAX);
  }
}

}  // namespace
