// Drawing on several threads and at picture sizes other than the screen's:
// the pictures are the one-thread pictures, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "tools/raster_scene.h"
#include "tools/screen_vertex.h"
#include "compat/glide.h"
#include "game/3dmain.h"
#include "backend/headless.h"
#include "support/png_write.h"
#include "raster/raster_pool.h"
#include "raster/raster_tiles.h"
#include "support/resolution.h"
#include "game/winstuff.h"

namespace {

// A triangle handed to the device as the game hands it, in the board's
// vertices (the floats the two vertices share).
void boardTriangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
  GrVertex g[3] = {};
  const RasterVertex *v[3] = {&a, &b, &c};
  for (int i = 0; i < 3; i++) {
    g[i].x = v[i]->x, g[i].y = v[i]->y, g[i].z = v[i]->z, g[i].ooz = v[i]->ooz, g[i].oow = v[i]->oow;
    g[i].r = v[i]->r, g[i].g = v[i]->g, g[i].b = v[i]->b, g[i].a = v[i]->a;
  }
  grDrawTriangle(&g[0], &g[1], &g[2]);
}

// The test scene through the device's API at a picture size, on a thread
// count: the picture it shows.
std::vector<uint32_t> deviceScene(int width, int height, int threads) {
  if (!mainhwnd) mainhwnd = StartWindow(nullptr, 1);
  screenRes = GR_RESOLUTION_640x480;
  grSetResolution(width, height);
  grSetThreads(threads);
  InitGlide();
  EXPECT_EQ(VoodooRunning, 1);
  EXPECT_EQ(grSstScreenWidth(), 640u) << "the program's screen stays 640 x 480";
  EXPECT_EQ(grSstScreenHeight(), 480u);
  grBufferClear(0x202040, 0, 0xFFFF);
  rasterSceneTriangles(boardTriangle);
  int w = 0, h = 0;
  const uint32_t *pic = grPicture(&w, &h);
  std::vector<uint32_t> out;
  if (pic && w == width && h == height) out.assign(pic, pic + size_t(w) * size_t(h));
  grGlideShutdown();
  VoodooRunning = 0;
  grSetThreads(0);
  grSetResolution(-1, -1);
  return out;
}

// The scene drawn triangle by triangle straight into one surface of that
// size, its vertices scaled as the device scales them.
std::vector<uint32_t> directScene(int width, int height) {
  RasterPipeline p;
  rasterCompile(p, rasterSceneStates());
  RasterSurface s;
  s.resize(width, height);
  rasterClear(s, 0x202040, 0, 0xFFFF);
  const float sx = float(width) / 640.0f, sy = float(height) / 480.0f;
  rasterSceneTriangles([&](RasterVertex a, RasterVertex b, RasterVertex c) {
    for (RasterVertex *v : {&a, &b, &c}) v->x *= sx, v->y *= sy;
    rasterTriangle(s, p, a, b, c);
  });
  return std::vector<uint32_t>(s.color.begin(), s.color.begin() + size_t(width) * size_t(height));
}

// On one thread too the device draws a large picture in tiles, a small
// one straight into the surface: both are the direct drawing's picture.
TEST(RasterThreads, TheSceneIsTheSameOnEveryThreadCountAtEverySize) {
  const struct {
    int w, h;
  } sizes[] = {{640, 480}, {1280, 960}, {1001, 751}, {2880, 2160}};
  for (const auto &sz : sizes) {
    const std::vector<uint32_t> one = deviceScene(sz.w, sz.h, 1);
    ASSERT_EQ(one.size(), size_t(sz.w) * size_t(sz.h)) << sz.w << " x " << sz.h;
    EXPECT_TRUE(one == directScene(sz.w, sz.h)) << sz.w << " x " << sz.h << ": the device draws what the rasteriser draws";
    for (int threads : {2, 7, 16})
      EXPECT_TRUE(deviceScene(sz.w, sz.h, threads) == one) << sz.w << " x " << sz.h << ", " << threads << " threads";
  }
}

// Triangles wait for the threads; a state call between them must not
// reach the ones drawn before it, and a look at the picture sees them all.
TEST(RasterThreads, StateChangesAndReadsBetweenTrianglesKeepTheirOrder) {
  auto draw = [](int threads) {
    if (!mainhwnd) mainhwnd = StartWindow(nullptr, 1);
    screenRes = GR_RESOLUTION_640x480;
    grSetThreads(threads);
    InitGlide();
    grBufferClear(0x202040, 0, 0xFFFF);
    int n = 0;
    std::vector<uint32_t> mid;
    rasterSceneTriangles([&](const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
      if (n == 200) {
        const uint32_t *pic = grPicture(nullptr, nullptr);
        mid.assign(pic, pic + 640 * 480);
      }
      if (n == 400) {
        grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);  // opaque from here
        grFogMode(GR_FOG_DISABLE);
      }
      n++;
      boardTriangle(a, b, c);
    });
    const uint32_t *pic = grPicture(nullptr, nullptr);
    std::vector<uint32_t> end(pic, pic + 640 * 480);
    grGlideShutdown();
    VoodooRunning = 0;
    grSetThreads(0);
    return std::make_pair(mid, end);
  };
  const auto one = draw(1), seven = draw(7);
  EXPECT_TRUE(seven.first == one.first) << "the picture read between triangles";
  EXPECT_TRUE(seven.second == one.second) << "the picture after the state change";
  EXPECT_FALSE(one.first == one.second);
}

// Colour and depth, over triangles of every kind crossing tile borders:
// specks, tile-sized and screen-sized ones, slivers along tile edges, and
// ones beyond the exact range that are cut before they are drawn.
TEST(RasterThreads, BatchesGiveTheOneThreadColoursAndDepths) {
  RasterPipeline p;
  rasterCompile(p, rasterSceneStates());
  const int W = 1001, H = 751;
  std::mt19937 rng(21);
  auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  std::vector<RasterVertex> tris;
  for (int n = 0; n < 3000; n++) {
    const double cx = uni(-20, W + 20), cy = uni(-20, H + 20);
    const double r = n % 4 == 0 ? 3 : n % 4 == 1 ? 40 : n % 4 == 2 ? 300 : 1e9;
    for (int i = 0; i < 3; i++) {
      RasterVertex v{};
      v.x = snapSixteenth(cx + uni(-r, r));
      v.y = snapSixteenth(cy + uni(-r, r));
      if (n % 8 == 5) v.x = snapSixteenth(kRasterTileWidth * std::floor(uni(1, 7)) + uni(-0.6, 0.6));  // along a tile edge
      v.oow = v.ooz = float(1 / uni(1, 60000));
      v.r = float(uni(0, 255));
      v.g = float(uni(0, 255));
      v.b = float(uni(0, 255));
      v.a = float(uni(60, 255));
      tris.push_back(v);
    }
  }
  auto draw = [&](int threads) {
    RasterSurface s;
    s.resize(W, H);
    RasterTiles tiles;
    tiles.reset(W, H);
    tiles.use(std::make_shared<const RasterPipeline>(p), threads);
    tiles.clear(rasterClearColor(0x102030, 5), rasterClearDepth(0xFFFF));
    for (size_t i = 0; i < tris.size(); i += 3) tiles.add(tris[i], tris[i + 1], tris[i + 2]);
    tiles.draw(s);
    EXPECT_FALSE(tiles.waiting());
    tiles.resolve(s);
    return s;
  };
  RasterSurface one;
  one.resize(W, H);
  rasterClear(one, 0x102030, 5, 0xFFFF);
  for (size_t i = 0; i < tris.size(); i += 3) rasterTriangle(one, p, tris[i], tris[i + 1], tris[i + 2]);
  for (int threads : {1, 2, 7}) {
    const RasterSurface many = draw(threads);
    const size_t n = size_t(W) * size_t(H);  // the padding past the picture is no pixel
    EXPECT_TRUE(std::equal(one.color.begin(), one.color.begin() + n, many.color.begin())) << threads << " threads, colours";
    EXPECT_TRUE(std::equal(one.depth.begin(), one.depth.begin() + n, many.depth.begin())) << threads << " threads, depths";
  }
}

// Between two clears the tiles may be drawn several times, into the
// surface or into a shown buffer, with other states, and read back: every
// step gives the picture (and in the end the depths) of drawing the same
// triangles straight into one surface. The drawings reach some tiles
// again and leave others as the clear or the earlier drawing left them.
// The same with the workers drawing tiles ahead, the triangles arriving
// with pauses between shares so that they do.
TEST(RasterThreads, EveryDrawingBetweenClearsGivesTheOneSurfacesPixels) {
  RasterStates blended = rasterSceneStates(), opaque = blended;
  opaque.blendRgbSrc = kRasterBlendOne;
  opaque.blendRgbDst = kRasterBlendZero;
  opaque.fogMode = kRasterFogOff;
  auto compiled = [](const RasterStates &st) {
    auto p = std::make_shared<RasterPipeline>();
    rasterCompile(*p, st);
    return std::shared_ptr<const RasterPipeline>(p);
  };
  const auto pb = compiled(blended), po = compiled(opaque);
  const int W = 1001, H = 751;
  const size_t n = size_t(W) * size_t(H);
  std::mt19937 rng(8);
  auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  // Triangles within a part of the picture: tiles outside it are left alone.
  auto batch = [&](double x0, double x1, int count) {
    std::vector<RasterVertex> v;
    for (int k = 0; k < count; k++) {
      const double cx = uni(x0, x1), cy = uni(-10, H + 10), r = k % 3 == 0 ? 4 : k % 3 == 1 ? 30 : 150;
      for (int i = 0; i < 3; i++) {
        RasterVertex g{};
        g.x = float(std::floor((cx + uni(-r, r)) * 16) / 16);
        g.y = float(std::floor((cy + uni(-r, r)) * 16) / 16);
        g.oow = g.ooz = float(1 / uni(1, 30000));
        g.r = float(uni(0, 255)), g.g = float(uni(0, 255)), g.b = float(uni(0, 255)), g.a = float(uni(60, 255));
        v.push_back(g);
      }
    }
    return v;
  };
  struct Step {
    std::vector<RasterVertex> tris;
    std::shared_ptr<const RasterPipeline> p;
    bool shown, clearFirst, boardLook;
  };
  std::vector<Step> steps = {
      {batch(0, 600, 900), pb, false, true, false},    // the left part, into the surface
      {batch(300, 1001, 900), pb, true, false, false},  // reaches some of those tiles again, into a shown buffer
      {{}, pb, true, false, true},                      // nothing new: the shown buffer still gets every tile
      {batch(0, 400, 300), po, false, false, false},    // other states, into the surface
      {batch(500, 1001, 500), pb, true, true, true},    // after a clear, into a shown buffer only
      {{}, pb, false, false, false},                    // then the surface asked for: drawn again from the clear
      {batch(0, 1001, 400), po, true, false, false},
  };
  const struct {
    int threads;
    bool ahead;
  } runs[] = {{1, false}, {3, false}, {7, false}, {3, true}, {7, true}};
  for (const auto &run : runs) {
    const int threads = run.threads;
    const bool ahead = run.ahead;
    RasterSurface want, got;
    want.resize(W, H);
    got.resize(W, H);
    RasterTiles tiles;
    tiles.reset(W, H);
    if (ahead) tiles.drawAhead(&got);
    std::vector<uint32_t> shown(size_t(W + 5) * size_t(H));
    for (size_t k = 0; k < steps.size(); k++) {
      const Step &st = steps[k];
      SCOPED_TRACE(testing::Message() << threads << " threads, step " << k << (ahead ? ", drawn ahead" : ""));
      if (st.clearFirst) {
        rasterClear(want, 0x112233, 7, 0xFFFF);
        tiles.clear(rasterClearColor(0x112233, 7), rasterClearDepth(0xFFFF));
      }
      tiles.use(st.p, threads);
      for (size_t i = 0; i < st.tris.size(); i += 3) {
        rasterTriangle(want, *st.p, st.tris[i], st.tris[i + 1], st.tris[i + 2]);
        tiles.add(st.tris[i], st.tris[i + 1], st.tris[i + 2]);
        if (ahead && (i / 3) % kRasterAheadShareTriangles == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
      if (st.shown) {
        std::fill(shown.begin(), shown.end(), 0xDEADBEEFu);
        RasterShown out;
        out.pixels = shown.data();
        out.pitch = W + 5;  // rows further apart than the picture's
        out.boardLook = st.boardLook;
        tiles.draw(got, out);
        bool same = true;
        std::vector<uint32_t> row(W);
        for (int y = 0; y < H && same; y++) {
          const uint32_t *w = &want.color[size_t(y) * W];
          if (st.boardLook) rasterBoardLook(row.data(), w, size_t(W), 0, y), w = row.data();
          same = std::equal(w, w + W, shown.begin() + size_t(y) * size_t(W + 5));
        }
        EXPECT_TRUE(same) << "the shown buffer" << (st.boardLook ? ", in the board's look" : "");
      } else {
        tiles.draw(got);
        EXPECT_TRUE(std::equal(want.color.begin(), want.color.begin() + n, got.color.begin())) << "the surface";
      }
    }
    tiles.resolve(got);
    EXPECT_TRUE(tiles.inSurface());
    EXPECT_TRUE(std::equal(want.color.begin(), want.color.begin() + n, got.color.begin())) << threads << " threads";
    EXPECT_TRUE(std::equal(want.depth.begin(), want.depth.begin() + n, got.depth.begin())) << threads << " threads";
  }
}

// Small triangles of the scene's kind anywhere in a width x height
// picture, different for every seed.
std::vector<RasterVertex> someTriangles(int count, int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  std::vector<RasterVertex> v;
  for (int k = 0; k < count; k++) {
    const double cx = uni(0, width), cy = uni(0, height), r = k % 2 ? 6 : 40;
    for (int i = 0; i < 3; i++)
      v.push_back(screenVertex(snapSixteenth(cx + uni(-r, r)), snapSixteenth(cy + uni(-r, r)),
                               float(1 / uni(1, 30000)), float(uni(0, 255)), float(uni(0, 255)), float(uni(0, 255)),
                               float(uni(60, 255))));
  }
  return v;
}

// A helper held up between choosing the task it is to take and taking it,
// as a busy machine preempts one, takes no task of another batch: more
// threads than processors, every helper held at that moment, and short
// drawings in a row, each handing its shares over and finishing them
// while the helpers wait. Each drawing is the one-thread picture.
TEST(RasterThreads, AHeldUpHelperTakesNoTaskOfTheNextDrawing) {
  const int W = 640, H = 480, drawings = 30;
  const int threads = std::min(2 * rasterMachineThreads(), kRasterMaxThreads);
  auto p = std::make_shared<RasterPipeline>();
  rasterCompile(*p, rasterSceneStates());
  RasterTiles tiles;
  tiles.reset(W, H);
  tiles.use(p, threads);
  RasterSurface want, got;
  want.resize(W, H);
  got.resize(W, H);
  const size_t n = size_t(W) * size_t(H);
  int wrong = 0;
  rasterPoolHoldClaims(2000);
  for (int d = 0; d < drawings; d++) {
    const std::vector<RasterVertex> v = someTriangles(4 * kRasterShareTriangles, W, H, unsigned(d));
    rasterClear(want, 0x102030, 0, 0xFFFF);
    tiles.clear(rasterClearColor(0x102030, 0), rasterClearDepth(0xFFFF));
    for (size_t i = 0; i < v.size(); i += 3) {
      rasterTriangle(want, *p, v[i], v[i + 1], v[i + 2]);
      tiles.add(v[i], v[i + 1], v[i + 2]);
    }
    tiles.draw(got);
    if (!std::equal(want.color.begin(), want.color.begin() + n, got.color.begin())) wrong++;
  }
  rasterPoolHoldClaims(0);
  EXPECT_EQ(wrong, 0) << "of " << drawings << " drawings on " << threads << " threads, unlike the one-thread picture";
}

// Tiles drawn ahead while the triangles arrive, on more threads than
// processors, two drawings in three with the helpers held up between
// choosing a tile and claiming it, for a short or a long while (so that
// several choose the same one): triangles sweeping across the picture (a
// tile is drawn ahead once the sweep has left it) and triangles all over
// it (each tile drawn ahead again and again), after a clear and without
// one, into the surface and into a shown buffer, the triangles arriving
// with pauses between shares or all at once (the shares then set up in
// any order). Each picture, and in the end the depths, are those of
// drawing into one surface, and the workers did draw tiles ahead.
TEST(RasterThreads, TilesDrawnAheadWhileTrianglesArriveKeepTheOneThreadPicture) {
  const int W = 1001, H = 751, drawings = 24;
  const int threads = std::min(2 * rasterMachineThreads(), kRasterMaxThreads);
  auto p = std::make_shared<RasterPipeline>();
  rasterCompile(*p, rasterSceneStates());
  RasterSurface want, got;
  want.resize(W, H);
  got.resize(W, H);
  RasterTiles tiles;
  tiles.reset(W, H);
  tiles.drawAhead(&got);
  tiles.use(p, threads);
  const size_t n = size_t(W) * size_t(H);
  std::vector<uint32_t> shown(n);
  int drawnAhead = 0;
  for (int d = 0; d < drawings; d++) {
    const bool sweep = d % 3 != 1, clearFirst = d % 3 != 2, intoShown = d % 4 == 3, paused = d % 8 < 4;
    SCOPED_TRACE(testing::Message() << "drawing " << d << (sweep ? ", a sweep" : ", all over")
                                    << (clearFirst ? ", after a clear" : "") << (intoShown ? ", shown" : "")
                                    << (paused ? ", with pauses" : ""));
    std::vector<RasterVertex> v = someTriangles(6 * kRasterAheadShareTriangles, W, H, unsigned(100 + d));
    if (sweep) {  // the triangles from left to right
      std::vector<size_t> order(v.size() / 3);
      for (size_t i = 0; i < order.size(); i++) order[i] = i;
      std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[3 * a].x < v[3 * b].x; });
      std::vector<RasterVertex> sorted;
      for (size_t i : order) sorted.insert(sorted.end(), v.begin() + long(3 * i), v.begin() + long(3 * i + 3));
      v = sorted;
    }
    if (clearFirst) {
      rasterClear(want, 0x102030, 0, 0xFFFF);
      tiles.clear(rasterClearColor(0x102030, 0), rasterClearDepth(0xFFFF));
    }
    const int holds[] = {0, 20, 200};
    rasterPoolHoldClaims(holds[d % 3]);
    for (size_t i = 0; i < v.size(); i += 3) {
      rasterTriangle(want, *p, v[i], v[i + 1], v[i + 2]);
      tiles.add(v[i], v[i + 1], v[i + 2]);
      if (paused && (i / 3) % kRasterAheadShareTriangles == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (intoShown) {
      RasterShown out;
      out.pixels = shown.data();
      out.pitch = W;
      tiles.draw(got, out);
      EXPECT_TRUE(std::equal(want.color.begin(), want.color.begin() + n, shown.begin())) << "the shown buffer";
    } else {
      tiles.draw(got);
      EXPECT_TRUE(std::equal(want.color.begin(), want.color.begin() + n, got.color.begin())) << "the surface";
    }
    drawnAhead += tiles.tilesDrawnAhead();
  }
  rasterPoolHoldClaims(0);
  tiles.resolve(got);
  EXPECT_TRUE(std::equal(want.depth.begin(), want.depth.begin() + n, got.depth.begin())) << "the depths";
  EXPECT_GT(drawnAhead, 0) << "no tile was drawn while the triangles arrived";
}

// A drawing of more shares than are drawn ahead: the tiles drawn ahead
// from the first ones and the rest drawn when the picture is needed give
// the one-surface picture.
TEST(RasterThreads, ADrawingPastTheSharesDrawnAheadKeepsTheOneThreadPicture) {
  const int W = 640, H = 480;
  auto p = std::make_shared<RasterPipeline>();
  rasterCompile(*p, rasterSceneStates());
  RasterSurface want, got;
  want.resize(W, H);
  got.resize(W, H);
  RasterTiles tiles;
  tiles.reset(W, H);
  tiles.drawAhead(&got);
  tiles.use(p, 4);
  rasterClear(want, 0x102030, 0, 0xFFFF);
  tiles.clear(rasterClearColor(0x102030, 0), rasterClearDepth(0xFFFF));
  const std::vector<RasterVertex> v = someTriangles((kRasterAheadShares + 40) * kRasterAheadShareTriangles, W, H, 5);
  for (size_t i = 0; i < v.size(); i += 3) {
    rasterTriangle(want, *p, v[i], v[i + 1], v[i + 2]);
    tiles.add(v[i], v[i + 1], v[i + 2]);
  }
  tiles.draw(got);
  const size_t n = size_t(W) * size_t(H);
  EXPECT_TRUE(std::equal(want.color.begin(), want.color.begin() + n, got.color.begin()));
}

// Runs of every size, from fewer jobs than threads to many per thread,
// one after another on more threads than processors, half of them with
// the helpers held up between reading a band and claiming from it: every
// job runs once a run, on one of the run's threads.
TEST(RasterThreads, EveryJobOfARunRunsOnceOnItsThreads) {
  const int threads = std::min(2 * rasterMachineThreads(), int(RasterPool::kRunThreads));
  RasterPool pool;
  int wrong = 0, wrongWorker = 0;
  for (int r = 0; r < 120; r++) {
    rasterPoolHoldClaims(r % 2 ? 50 : 0);
    const int jobs = 1 + (r * 37) % 300;
    std::vector<std::atomic<int>> runs(static_cast<size_t>(jobs));
    std::atomic<int> outside{0};
    pool.run(threads, jobs, [&](int i, int worker) {
      if (i >= 0 && i < jobs) runs[size_t(i)].fetch_add(1);
      if (i < 0 || i >= jobs || worker < 0 || worker >= std::min(threads, jobs)) outside.fetch_add(1);
    });
    for (const std::atomic<int> &n : runs) wrong += n.load() != 1;
    wrongWorker += outside.load();
  }
  rasterPoolHoldClaims(0);
  EXPECT_EQ(wrong, 0) << "jobs run other than once, on " << threads << " threads";
  EXPECT_EQ(wrongWorker, 0) << "jobs outside the run, or run on a thread outside it";
}

// A batch of more tasks than it has room for, twice in a row, with the
// helpers held up so that the tasks pile up: every task runs once a
// batch, the ones past the room on the caller.
TEST(RasterThreads, EveryTaskOfABatchRunsOnceAlsoPastTheRoom) {
  const size_t count = RasterPool::kTasks + 300;
  std::vector<std::atomic<int>> runs(count);
  auto bump = [](void *cell) { static_cast<std::atomic<int> *>(cell)->fetch_add(1); };
  {
    RasterPool pool;
    rasterPoolHoldClaims(200);
    for (int batch = 0; batch < 2; batch++) {
      for (auto &r : runs) pool.post(3, bump, &r);
      pool.finish();
    }
    rasterPoolHoldClaims(0);
  }
  int notTwice = 0;
  for (const auto &r : runs) notTwice += r.load() != 2;
  EXPECT_EQ(notTwice, 0) << "of " << count << " tasks, run other than once a batch";
}

// Drawings without a clear, each reaching one tile of its own: the tiles
// keep them (and so the clear's state of the others) for kRasterKeptDrawings
// drawings, then put the whole picture in the surface, where it stays
// until the next clear. Each picture, and in the end the depths, are those
// of drawing into one surface.
TEST(RasterThreads, DrawingsWithoutAClearAreKeptOnlySoMany) {
  const int W = 1001, H = 751, cols = (W + kRasterTileWidth - 1) / kRasterTileWidth;
  auto p = std::make_shared<RasterPipeline>();
  rasterCompile(*p, rasterSceneStates());
  RasterTiles tiles;
  tiles.reset(W, H);
  tiles.use(p, 3);
  tiles.clear(rasterClearColor(0x102030, 0), rasterClearDepth(0xFFFF));
  RasterSurface want, got;
  want.resize(W, H);
  got.resize(W, H);
  rasterClear(want, 0x102030, 0, 0xFFFF);
  const size_t n = size_t(W) * size_t(H);
  for (int k = 0; k < int(kRasterKeptDrawings) + 3; k++) {
    SCOPED_TRACE(testing::Message() << "drawing " << k + 1);
    const double x = (k % cols) * kRasterTileWidth + 10, y = (k / cols) * kRasterTileHeight + 10;
    const RasterVertex a = screenVertex(x, y, 0.01f, 200, 100, 50, 255),
                       b = screenVertex(x + 90, y + 5, 0.01f, 20, 100, 250, 255),
                       c = screenVertex(x + 30, y + 40, 0.01f, 90, 250, 50, 255);
    rasterTriangle(want, *p, a, b, c);
    tiles.add(a, b, c);
    tiles.draw(got);
    EXPECT_EQ(tiles.inSurface(), k + 1 >= int(kRasterKeptDrawings)) << "the whole picture in the surface";
    EXPECT_TRUE(std::equal(want.color.begin(), want.color.begin() + n, got.color.begin())) << "the picture";
  }
  tiles.resolve(got);
  EXPECT_TRUE(std::equal(want.depth.begin(), want.depth.begin() + n, got.depth.begin())) << "the depths";
}

// The board's look on the display and in captures, at an odd size: the
// look of the picture as drawn, on one thread as on seven, where grPicture
// still gives the picture as drawn.
TEST(RasterThreads, TheBoardsLookIsTheLookOfThePictureOnEveryThreadCount) {
  const int W = 1001, H = 751;
  const std::string dir = testing::TempDir() + "board-look-" + std::to_string(getpid());
  headless::config().captureDir = dir;
  auto captured = [&](int threads, int look) {
    if (!mainhwnd) mainhwnd = StartWindow(nullptr, 1);
    screenRes = GR_RESOLUTION_640x480;
    grSetResolution(W, H);
    grSetThreads(threads);
    grSetLook(look);
    InitGlide();
    EXPECT_EQ(VoodooRunning, 1);
    grBufferClear(0x202040, 0, 0xFFFF);
    rasterSceneTriangles(boardTriangle);
    const uint32_t *pic = grPicture(nullptr, nullptr);
    std::vector<uint32_t> drawn(pic, pic + size_t(W) * H);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    grBufferSwap(1);
    grBufferSwap(1);  // the captures skip the very first present
    std::string last;  // the latest capture
    for (const auto &f : std::filesystem::directory_iterator(dir)) last = std::max(last, f.path().string());
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    EXPECT_TRUE(readPng(last, shown, &w, &h));
    grGlideShutdown();
    VoodooRunning = 0;
    grSetThreads(0);
    grSetLook(-1);
    grSetResolution(-1, -1);
    return std::make_pair(drawn, shown);
  };
  const auto full = captured(1, GR_LOOK_FULL), board = captured(1, GR_LOOK_BOARD), board7 = captured(7, GR_LOOK_BOARD);
  headless::config().captureDir.clear();
  std::filesystem::remove_all(dir);
  ASSERT_EQ(full.second.size(), size_t(W) * H);
  std::vector<uint32_t> want(size_t(W) * H);
  for (int y = 0; y < H; y++) rasterBoardLook(&want[size_t(y) * W], &full.first[size_t(y) * W], size_t(W), 0, y);
  auto rgb = [](std::vector<uint32_t> v) {
    for (uint32_t &c : v) c &= 0x00FFFFFFu;  // a PNG without alpha
    return v;
  };
  EXPECT_TRUE(rgb(full.second) == rgb(full.first)) << "full colour: the picture as drawn";
  EXPECT_TRUE(board.first == full.first) << "grPicture: the picture as drawn";
  EXPECT_TRUE(rgb(board.second) == rgb(want)) << "one thread";
  EXPECT_TRUE(rgb(board7.second) == rgb(want)) << "seven threads";
  EXPECT_FALSE(rgb(want) == rgb(full.first));
}

// Slivers whose tip lies just inside, on, or just beyond each border of
// the picture (pixel centres run from 0.5 to the size less 0.5), and
// triangles wholly beyond it: the device, which passes over triangles
// beyond a border before the set-up, draws exactly what the rasteriser
// draws from the same corners, at the screen's size and at a larger one.
TEST(RasterThreads, TrianglesAtThePicturesBordersAsTheRasteriserDrawsThem) {
  auto corner = [](float x, float y) {
    RasterVertex g{};
    g.x = x;
    g.y = y;
    g.oow = g.ooz = 1 / 50.0f;
    g.r = 250;
    g.g = 120;
    g.b = 30;
    g.a = 255;
    return g;
  };
  std::vector<RasterVertex> tris;
  float at = 0;  // each sliver on a row or column of its own
  for (float d : {-0.25f, 0.0f, 0.4375f, 0.5f, 0.5625f, 1.0f}) {
    // Tip d inside the border (negative: beyond it), base 40 beyond it.
    for (const RasterVertex &v : {corner(d, 100.5f + at), corner(-40, 90 + at), corner(-40, 111 + at)}) tris.push_back(v);
    for (const RasterVertex &v : {corner(640 - d, 200.5f + at), corner(680, 190 + at), corner(680, 211 + at)})
      tris.push_back(v);
    for (const RasterVertex &v : {corner(300.5f + at, d), corner(290 + at, -40), corner(311 + at, -40)}) tris.push_back(v);
    for (const RasterVertex &v : {corner(400.5f + at, 480 - d), corner(390 + at, 520), corner(411 + at, 520)})
      tris.push_back(v);
    at += 30;
  }
  for (const RasterVertex &v : {corner(-1, -1), corner(-500, 300), corner(-3, 900)}) tris.push_back(v);
  for (const RasterVertex &v : {corner(641, 10), corner(900, 20), corner(700, 470)}) tris.push_back(v);

  for (const auto &sz : {std::make_pair(640, 480), std::make_pair(1001, 751)}) {
    const int width = sz.first, height = sz.second;
    if (!mainhwnd) mainhwnd = StartWindow(nullptr, 1);
    screenRes = GR_RESOLUTION_640x480;
    grSetResolution(width, height);
    for (int threads : {1, 2}) {
      grSetThreads(threads);
      InitGlide();
      ASSERT_EQ(VoodooRunning, 1);
      grBufferClear(0x202040, 0, 0xFFFF);
      for (size_t i = 0; i < tris.size(); i += 3) boardTriangle(tris[i], tris[i + 1], tris[i + 2]);
      int w = 0, h = 0;
      const uint32_t *pic = grPicture(&w, &h);
      ASSERT_EQ(w, width);
      ASSERT_EQ(h, height);
      const std::vector<uint32_t> got(pic, pic + size_t(w) * size_t(h));

      RasterPipeline p;
      rasterCompile(p, grStates());
      RasterSurface want;
      want.resize(width, height);
      rasterClear(want, 0x202040, 0, 0xFFFF);
      const float sx = float(width) / 640.0f, sy = float(height) / 480.0f;
      for (size_t i = 0; i < tris.size(); i += 3) {
        RasterVertex v[3] = {tris[i], tris[i + 1], tris[i + 2]};
        for (RasterVertex &q : v) {
          q.x *= sx;
          q.y *= sy;
        }
        rasterTriangle(want, p, v[0], v[1], v[2]);
      }
      EXPECT_TRUE(got == std::vector<uint32_t>(want.color.begin(), want.color.begin() + size_t(w) * size_t(h)))
          << width << " x " << height << ", " << threads << " threads";
      grGlideShutdown();
      VoodooRunning = 0;
    }
    grSetThreads(0);
    grSetResolution(-1, -1);
  }
}

// The default count is the processors this process may run on, not the
// machine's: under a mask of two processors, two threads.
TEST(RasterThreads, TheDefaultCountIsTheProcessorsTheProcessMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "fewer than three processors to choose two from";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < 2; cpu++)
    if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two), n++;
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  EXPECT_EQ(rasterMachineThreads(), 2);
  grSetThreads(0);
  EXPECT_EQ(grThreads(), 2) << "the device's default";
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  grSetThreads(0);
  EXPECT_EQ(rasterMachineThreads(), CPU_COUNT(&all));
}

TEST(RasterThreads, ResolutionsAsTheUserWritesThem) {
  const struct {
    const char *text;
    bool ok;
    int w, h;
  } cases[] = {
      {"native", true, 0, 0},   {"640x480", true, 640, 480}, {"3840X2160", true, 3840, 2160},
      {"1001x751", true, 1001, 751}, {"16x16", true, 16, 16},   {"8192x8192", true, 8192, 8192},
      {"15x480", false, 0, 0},  {"640x8193", false, 0, 0},   {"640x", false, 0, 0},
      {"x480", false, 0, 0},    {"640x480 ", false, 0, 0},   {"-640x480", false, 0, 0},
      {"640*480", false, 0, 0}, {"", false, 0, 0},           {"99999999999999999999x480", false, 0, 0},
  };
  for (const auto &c : cases) {
    int w = -7, h = -7;
    EXPECT_EQ(parseResolution(c.text, &w, &h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
    } else {
      EXPECT_EQ(w, -7) << c.text << ": nothing written";
    }
  }
  // The screen's 4:3 inside a display, letterboxed or pillarboxed.
  int w = 0, h = 0;
  ASSERT_TRUE(fitScreenAspect(3840, 2160, 640, 480, &w, &h));
  EXPECT_EQ(w, 2880);
  EXPECT_EQ(h, 2160);
  ASSERT_TRUE(fitScreenAspect(1080, 1920, 640, 480, &w, &h));
  EXPECT_EQ(w, 1080);
  EXPECT_EQ(h, 810);
  EXPECT_FALSE(fitScreenAspect(0, 1080, 640, 480, &w, &h));
}

}  // namespace
