// Triangle set-up: vertices to 1/16-pixel integers, the attribute planes,
// then either the exact edge walk that finds each row's span, or, for a
// triangle of a few pixels when the pipeline has a loop for that, the edge
// functions handed over to be tested at every pixel of its box. The set-up
// itself is raster_setup_body.h's, compiled here for the baseline
// processor and in raster_setup_avx2.cpp for AVX2; a pipeline with the
// AVX2 loops takes the AVX2 one (both give the same values to the bit).
#include "raster/raster_avx2.h"
#include "raster/raster_setup_body.h"

namespace {

// The set-up's processor part on the baseline: the scalar lines.
struct ScalarSetUp {
  static constexpr bool kWide = false;
  static Box box(const int64_t *, const int64_t *, int, int) { return Box(); }
  static bool colorPlanes(const PlaneGeometry &, const RasterVertex *const *, RasterPlanes &) { return false; }
  static void smallEdges(const int64_t *, const int64_t *, int64_t, int64_t, RasterEdges &) {}
};

bool setUpExactSse2(const RasterPipeline &p, int w, int h, const RasterVertex *v0, const RasterVertex *v1,
                    const RasterVertex *v2, RasterSetUp &t) {
  return setUpExact<ScalarSetUp>(p, w, h, v0, v1, v2, t);
}
void drawSetUpSse2(RasterSurface &s, const RasterPipeline &p, const RasterSetUp &t, const RasterClip &c) {
  drawSetUpBody<ScalarSetUp>(s, p, t, c);
}

// One triangle in the exact range into the whole surface.
void drawExact(RasterSurface &s, const RasterPipeline &p, const RasterVertex *v0, const RasterVertex *v1,
               const RasterVertex *v2) {
  if (p.wideSetup) return rasterDrawExactAvx2(s, p, v0, v1, v2);
  RasterSetUp t;
  if (setUpExact<ScalarSetUp>(p, s.width, s.height, v0, v1, v2, t))
    drawSetUpBody<ScalarSetUp>(s, p, t, RasterClip{0, 0, s.width, s.height, 0, 0});
}

}  // namespace

void rasterTriangle(RasterSurface &s, const RasterPipeline &p, const RasterVertex &a, const RasterVertex &b,
                    const RasterVertex &c) {
  if (s.width <= 0 || s.height <= 0 || !p.span) return;
  const int flags = vertexFlags(a, b, c);
  if (flags & kNonFinite) return;
  if (flags & kBeyondExact)
    cutToBox(s.width, s.height, a, b, c,
             [&](const RasterVertex &u, const RasterVertex &v, const RasterVertex &w) { drawExact(s, p, &u, &v, &w); });
  else
    drawExact(s, p, &a, &b, &c);
}

void rasterTriangles(RasterSurface &s, const RasterPipeline &p, const RasterVertex *v, size_t n) {
  if (s.width <= 0 || s.height <= 0 || !p.span) return;
  if (!p.wideSetup || !p.smallRun || s.width < kRasterSmallMinWidth) {
    for (size_t i = 0; i < n; i++) rasterTriangle(s, p, v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    return;
  }
  rasterTrianglesAvx2(s, p, v, n);
}

// For the tiles: the same set-up, kept. A triangle that rasterTriangles
// would draw one by one is set up here by the same scalar set-up, each in
// its turn, so the entries come in submission order.
void rasterSetUpAll(const RasterPipeline &p, int width, int height, const RasterVertex *v, size_t n,
                    RasterSetUpList &out) {
  out.eightsUsed = out.othersUsed = out.entries = 0;
  if (width <= 0 || height <= 0 || !p.span) return;
  if (out.order.size() < n) out.order.resize(n);
  auto add = [&](uint32_t entry) {
    if (out.entries == out.order.size()) out.order.resize(2 * out.order.size());  // a cut triangle's pieces
    out.order[out.entries++] = entry;
  };
  auto setUpOne = [&](const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
    if (out.othersUsed == out.others.size()) out.others.resize(std::max<size_t>(64, 2 * out.others.size()));
    RasterSetUp &t = out.others[out.othersUsed];
    if ((p.wideSetup ? rasterSetUpExactAvx2 : setUpExactSse2)(p, width, height, &a, &b, &c, t))
      add(uint32_t(out.othersUsed++) << 1);
  };
  auto scalar = [&](const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
    const int flags = vertexFlags(a, b, c);
    if (flags & kNonFinite) return;
    if (flags & kBeyondExact)
      cutToBox(width, height, a, b, c, setUpOne);
    else
      setUpOne(a, b, c);
  };
  if (!p.wideSetup || !p.smallLane || width < kRasterSmallMinWidth) {
    for (size_t i = 0; i < n; i++) scalar(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    return;
  }
  const size_t groups = (n + 7) / 8;
  if (out.eights.size() < groups) out.eights.resize(groups);
  for (size_t i = 0; i < n; i += 8) {
    const int count = int(std::min<size_t>(8, n - i));
    RasterSmallBatch &b = out.eights[out.eightsUsed];
    int small = 0, skip = 0;
    rasterSetUpEightAvx2(width, height, v + 3 * i, count, b, &small, &skip);
    for (int t = 0; t < count; t++) {
      if (small >> t & 1)
        add(uint32_t(8 * out.eightsUsed + size_t(t)) << 1 | 1);
      else if (!(skip >> t & 1))
        scalar(v[3 * (i + size_t(t))], v[3 * (i + size_t(t)) + 1], v[3 * (i + size_t(t)) + 2]);
    }
    if (small) out.eightsUsed++;
  }
}

void rasterSetUpBox(const RasterSetUpList &list, uint32_t entry, int *x0, int *y0, int *x1, int *y1) {
  if (entry & 1) {
    const RasterSmallBatch &b = list.eights[entry >> 4];
    const int k = int(entry >> 1 & 7);
    *x0 = b.xlo[k], *y0 = b.ylo[k], *x1 = b.xlo[k] + b.cols[k] - 1, *y1 = b.ylo[k] + b.rows[k] - 1;
  } else {
    const RasterSetUp &t = list.others[entry >> 1];
    *x0 = t.xlo, *y0 = t.ylo, *x1 = t.xhi, *y1 = t.yhi;
  }
}

void rasterDrawSetUp(RasterSurface &s, const RasterPipeline &p, const RasterSetUpList &list, uint32_t entry,
                     const RasterClip &clip) {
  if (entry & 1)
    p.smallLane(p, s, list.eights[entry >> 4], int(entry >> 1 & 7), clip);
  else
    (p.wideSetup ? rasterDrawSetUpAvx2 : drawSetUpSse2)(s, p, list.others[entry >> 1], clip);
}
