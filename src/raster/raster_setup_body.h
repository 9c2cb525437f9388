// Inside the pixel pipeline: the triangle set-up that raster_setup.cpp
// (for the baseline processor) and raster_setup_avx2.cpp (for AVX2, with
// the colour planes in vector lanes) share, each compiling its own copy.
// Only those two include this.
//
// Fill rule: a pixel is drawn when its centre lies inside the triangle, or
// on an edge that is a left edge or a top edge (for a counter-clockwise
// triangle with y up: an edge going down, or a horizontal edge going
// left). The edge functions are exact 64-bit integers, so two triangles
// sharing an edge evaluate it with opposite signs and exactly one of them
// owns each pixel centre on it, whichever their winding.
#pragma once
#ifdef __SSE2__
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "raster/raster.h"
#include "raster/raster_span.h"

namespace {

// std::clamp's own expression, v < lo ? lo : hi < v ? hi : v (a zero keeps
// its sign). Written here so that the code compiled for AVX2 makes no
// copy of a standard function that code for the baseline processor might
// be linked to.
template <typename T>
static inline T clampTo(T v, T lo, T hi) {
  return v < lo ? lo : hi < v ? hi : v;
}

// Coordinates up to 2^25 pixels are rasterised exactly: in 1/16 pixel
// they stay below 2^29, the edge functions below 2^62.
static const float kExactLimit = 33554432.0f;
// Larger ones are first clipped to a box this far around the surface.
static const double kClipMargin = 262144.0;
// Colour values beyond this are cut before set-up so that every
// interpolated value fits the 16.16 fixed point of the span loops; the
// shown colour saturates at 255 long before.
static const float kColorLimit = 30000.0f;
// oow is kept in [0, kOowLimit]: a negative oow (behind the eye) is as far
// as can be drawn, the largest means w = 1/65536.
static const float kOowLimit = 65536.0f;

// How a triangle's vertices stand: kNonFinite when any x, y, oow or
// colour is infinite or NaN, kBeyondExact when any |x| or |y| exceeds
// kExactLimit. Four floats at a time by their bits: exponent all ones is
// not finite, and the magnitude bits of finite floats order as their
// magnitudes. Three loads cover x, y, r / g, b / a, oow; z and ooz are
// not tested.
enum { kNonFinite = 1, kBeyondExact = 2 };
__attribute__((always_inline)) static inline int vertexFlags(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
  static_assert(offsetof(RasterVertex, r) == 12 && offsetof(RasterVertex, ooz) == 24 && offsetof(RasterVertex, oow) == 32 &&
                    sizeof(RasterVertex) == 48,
                "the vertex layout the loads below assume");
#ifndef __SSE2__
  // Without SSE2 (WebAssembly without SIMD) the same tests, a float at a time.
  int32_t limitBits;
  std::memcpy(&limitBits, &kExactLimit, 4);
  auto bitsOf = [](float f) {
    int32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  };
  auto notFinite = [&](float f) { return (bitsOf(f) & 0x7F800000) == 0x7F800000; };
  auto far = [&](float f) { return (bitsOf(f) & 0x7FFFFFFF) > limitBits; };
  int flags = 0;
  for (const RasterVertex *v : {&a, &b, &c}) {
    if (notFinite(v->x) || notFinite(v->y) || notFinite(v->r) || notFinite(v->g) || notFinite(v->b) ||
        notFinite(v->a) || notFinite(v->oow))
      flags |= kNonFinite;
    if (far(v->x) || far(v->y)) flags |= kBeyondExact;
  }
  return flags;
#else
  const __m128i expMask = _mm_set1_epi32(0x7F800000), absMask = _mm_set1_epi32(0x7FFFFFFF);
  const __m128i atX = _mm_setr_epi32(-1, -1, 0, -1);   // x, y, (z), r
  const __m128i atR = _mm_setr_epi32(0, -1, -1, 0);    // (r), g, b, (ooz) and (ooz), a, oow, (next)
  const __m128i xy = _mm_setr_epi32(-1, -1, 0, 0);
  int32_t limitBits;
  std::memcpy(&limitBits, &kExactLimit, 4);
  const __m128i limit = _mm_set1_epi32(limitBits);
  auto notFinite = [&](__m128i q) { return _mm_cmpeq_epi32(_mm_and_si128(q, expMask), expMask); };
  // Gathered over the three vertices, then limited to the lanes that count.
  __m128i badX = _mm_setzero_si128(), badR = _mm_setzero_si128(), far = _mm_setzero_si128();
  for (const RasterVertex *v : {&a, &b, &c}) {
    const __m128i q0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&v->x));
    const __m128i q1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&v->r));
    const __m128i q2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&v->ooz));
    badX = _mm_or_si128(badX, notFinite(q0));
    badR = _mm_or_si128(badR, _mm_or_si128(notFinite(q1), notFinite(q2)));
    far = _mm_or_si128(far, _mm_cmpgt_epi32(_mm_and_si128(q0, absMask), limit));
  }
  const __m128i bad = _mm_or_si128(_mm_and_si128(badX, atX), _mm_and_si128(badR, atR));
  return (_mm_movemask_epi8(bad) ? kNonFinite : 0) | (_mm_movemask_epi8(_mm_and_si128(far, xy)) ? kBeyondExact : 0);
#endif
}

// A coordinate in 1/16 pixel, rounded to nearest (even on ties), as the
// processor's conversion does in its default rounding mode.
// Without SSE2 the same rounding of the same float, and the processor's
// answer (the lowest value) where it does not fit.
static inline int64_t toSixteenths(float v) {
#ifdef __SSE2__
  return _mm_cvtss_si64(_mm_set_ss(v * 16.0f));
#else
  const float r = std::nearbyint(v * 16.0f);
  return std::fabs(r) < 9.2e18f ? int64_t(r) : INT64_MIN;
#endif
}

// Floor division by d > 0: n = q*d + r with 0 <= r < d. Through a double
// divide while n is exact in a double (the truncated quotient is then
// within one of the floor, and one correction step fixes it), else
// through the integer divide.
static inline void floorDiv(int64_t n, int64_t d, int64_t &q, int64_t &r) {
  if (n > -(int64_t(1) << 52) && n < (int64_t(1) << 52)) {
    q = int64_t(double(n) / double(d));
  } else {
    q = n / d;
    if (n % d != 0 && n < 0) q--;
  }
  r = n - q * d;
  // Without branches: which way the estimate is off depends on the sign.
  const int64_t under = r < 0, over = r >= d;
  q += over - under;
  r += (under - over) * d;
}

static inline int64_t floorDiv16(int64_t n) { return n >> 4; }  // arithmetic shift: floor
static inline int64_t ceilDiv16(int64_t n) { return -floorDiv16(-n); }

// One edge's pixel bound per row: q = floor(K / den), stepped exactly by
// (qs, rs) each row up.
struct EdgeWalk {
  int64_t q, r, qs, rs, den;
  void step() {
    q += qs;
    r += rs;
    int64_t carry = r >= den;
    q += carry;
    r -= carry * den;
  }
};

// The walk of edge i (from vertex i to i + 1 of the counter-clockwise
// vertices X, Y in 1/16 pixel) from row y on.
__attribute__((always_inline)) static inline EdgeWalk edgeWalk(const int64_t *X, const int64_t *Y, int i, int64_t y) {
  const int j = i == 2 ? 0 : i + 1;
  const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i], bias = dy < 0 ? 0 : -1;
  // E + bias = K - 16*dy*px for column px; K for row y.
  const int64_t k = dx * (16 * y + 8 - Y[i]) - dy * (8 - X[i]) + bias;
  EdgeWalk w;
  w.den = 16 * (dy < 0 ? -dy : dy);
  floorDiv(k, w.den, w.q, w.r);
  floorDiv(16 * dx, w.den, w.qs, w.rs);
  return w;
}

// A value of a plane in 16.16 fixed point, modulo 2^32. Only the low 32
// bits matter: the span loops add in modulo 2^32 and the sum at a covered
// pixel is small.
static uint32_t fixedMod32(double v) {
  v *= 65536.0;
#ifdef __SSE2__
  if (std::fabs(v) < 4.0e18) return uint32_t(uint64_t(_mm_cvtsd_si64(_mm_set_sd(v))));
#else
  if (std::fabs(v) < 4.0e18) return uint32_t(uint64_t(int64_t(std::nearbyint(v))));
#endif
  double m = std::fmod(std::nearbyint(v), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return uint32_t(m);
}

// What the attribute planes of a triangle share: 256 / twice its area in
// 1/16-pixel units, the edges from vertex 0 to 1 and 2 in pixels, and
// the offset from vertex 0 to the anchor pixel's centre.
struct PlaneGeometry {
  double invDet, e1x, e1y, e2x, e2y, ux, uy;
};


// The bounding box in 1/16 pixel and the rows and columns whose centres
// lie in it, limited to the picture.
struct Box {
  int32_t xmin, ymin, xmax, ymax, xlo, ylo, xhi, yhi;
};

// a when c, else b, through a mask rather than a branch: the winding,
// which decides it, is either way at random, and the compiler turned the
// plain ?: on pointers into a jump.
template <typename T>
static inline T *pick(bool c, T *a, T *b) {
  const uintptr_t mask = uintptr_t(0) - uintptr_t(c);
  return reinterpret_cast<T *>((reinterpret_cast<uintptr_t>(a) & mask) | (reinterpret_cast<uintptr_t>(b) & ~mask));
}

// Sets up one triangle within the exact range for a picture of
// pictureWidth x pictureHeight: false when it covers no pixel centre. P
// is the processor's part: P::kWide, the box, the colour planes and the
// small triangles' edge functions in vector lanes (raster_setup_avx2.cpp),
// giving the same values as the scalar lines here.
template <class P>
__attribute__((always_inline)) static inline bool setUpExact(const RasterPipeline &p, int pictureWidth,
                                                             int pictureHeight, const RasterVertex *v0, const RasterVertex *v1,
                                                             const RasterVertex *v2, RasterSetUp &t) {
  int64_t *X = t.X, *Y = t.Y;
  X[0] = toSixteenths(v0->x), X[1] = toSixteenths(v1->x), X[2] = toSixteenths(v2->x);
  Y[0] = toSixteenths(v0->y), Y[1] = toSixteenths(v1->y), Y[2] = toSixteenths(v2->y);
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return false;
  // Make it counter-clockwise (selects rather than a branch: either
  // winding is as likely).
  const bool cw = area < 0;
  const RasterVertex *v[3] = {v0, pick(cw, v2, v1), pick(cw, v1, v2)};
  {
    const int64_t x1 = X[1], y1 = Y[1];
    X[1] = cw ? X[2] : x1;
    Y[1] = cw ? Y[2] : y1;
    X[2] = cw ? x1 : X[2];
    Y[2] = cw ? y1 : Y[2];
    area = cw ? -area : area;
  }

  // Rows and columns whose pixel centres (16 * i + 8) lie within the
  // bounding box, limited to the picture.
  int64_t xmin, xmax, ymin, ymax, xlo, xhi, ylo, yhi;
  if constexpr (P::kWide) {
    Box b = P::box(X, Y, pictureWidth, pictureHeight);
    xmin = b.xmin, xmax = b.xmax, ymin = b.ymin, ymax = b.ymax;
    xlo = b.xlo, xhi = b.xhi, ylo = b.ylo, yhi = b.yhi;
  } else {
    xmin = std::min({X[0], X[1], X[2]}), xmax = std::max({X[0], X[1], X[2]});
    ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    xlo = std::max<int64_t>(0, ceilDiv16(xmin - 8));
    xhi = std::min<int64_t>(pictureWidth - 1, floorDiv16(xmax - 8));
    ylo = std::max<int64_t>(0, ceilDiv16(ymin - 8));
    yhi = std::min<int64_t>(pictureHeight - 1, floorDiv16(ymax - 8));
  }
  if (xlo > xhi || ylo > yhi) return false;

  // Edge i -> j: E = dx*(Yc - Yi) - dy*(Xc - Xi) at pixel centre (Xc, Yc),
  // positive inside. A pixel is in when E + bias >= 0, bias 0 on left and
  // top edges, -1 on the others. For the edge walk, horizontal edges only
  // limit the rows; the others give, per row, a lowest (left edges,
  // dy < 0) or highest (right edges, dy > 0) column.
  int64_t dxs[3], dys[3];
  for (int i = 0; i < 3; i++) {
    int j = i == 2 ? 0 : i + 1;
    dxs[i] = X[j] - X[i];
    dys[i] = Y[j] - Y[i];
    if (dys[i] != 0) continue;
    if (dxs[i] > 0)
      ylo = std::max(ylo, ceilDiv16(Y[i] - 7));   // bottom edge: centres strictly above
    else
      yhi = std::min(yhi, floorDiv16(Y[i] - 8));  // top edge: centres on it or below
  }
  if (ylo > yhi) return false;
  t.xlo = int32_t(xlo), t.xhi = int32_t(xhi), t.ylo = int32_t(ylo), t.yhi = int32_t(yhi);

  // Attribute planes, anchored at the first covered row and column of the
  // box so that the values the loops start from stay small.
  const double invDet = 256.0 / double(area);
  const double x0 = X[0] / 16.0, y0 = Y[0] / 16.0;
  const double e1x = X[1] / 16.0 - x0, e1y = Y[1] / 16.0 - y0;
  const double e2x = X[2] / 16.0 - x0, e2y = Y[2] / 16.0 - y0;
  const double ux = double(xlo) + 0.5 - x0, uy = double(ylo) + 0.5 - y0;
  RasterPlanes &pl = t.pl;
  pl.ax = int(xlo);
  pl.ay = int(ylo);
  auto plane = [&](double a0, double a1, double a2, double &at, double &gx, double &gy) {
    double d1 = a1 - a0, d2 = a2 - a0;
    gx = (d1 * e2y - d2 * e1y) * invDet;
    gy = (d2 * e1x - d1 * e2x) * invDet;
    at = a0 + gx * ux + gy * uy;
  };
  const PlaneGeometry geo = {invDet, e1x, e1y, e2x, e2y, ux, uy};
  bool planesDone = false;
  if constexpr (P::kWide) planesDone = P::colorPlanes(geo, v, pl);
  if (!planesDone) {
    auto color = [](float c) { return double(clampTo(c, -kColorLimit, kColorLimit)); };
    const float RasterVertex::*channel[4] = {&RasterVertex::b, &RasterVertex::g, &RasterVertex::r, &RasterVertex::a};
    for (int k = 0; k < 4; k++) {
      const float RasterVertex::*m = channel[k];
      double at, gx, gy;
      plane(color(v[0]->*m), color(v[1]->*m), color(v[2]->*m), at, gx, gy);
      pl.c[k] = fixedMod32(at) + 0x8000u;
      pl.cx[k] = fixedMod32(gx);
      pl.cy[k] = fixedMod32(gy);
    }
  }
  {
    auto oow = [](float o) { return double(clampTo(o, 0.0f, kOowLimit)); };
    double at, gx, gy;
    plane(oow(v[0]->oow), oow(v[1]->oow), oow(v[2]->oow), at, gx, gy);
    pl.o = float(at);
    pl.ox = float(gx);
    pl.oy = float(gy);
  }

  // Small triangles: the edge functions at each pixel of the box, no walk.
  // The small loops are AVX2 loops, and a pipeline has them only where it
  // also has the AVX2 set-up, so only that set-up hands triangles to them.
  t.small = P::kWide && p.small && xhi - xlo < kRasterSmallCols && yhi - ylo < kRasterSmallRows && xmax - xmin < 4096 &&
            ymax - ymin < 4096 && pictureWidth >= kRasterSmallMinWidth;
  if (t.small) return true;

  // The walk: one left edge (dy < 0) and one right edge (dy > 0) per
  // row. A side with two edges meets at the middle vertex M: the row's
  // bound there is the larger (left) or smaller (right) of the two, which
  // is the lower edge's below M and the upper edge's from M's height up
  // (the edges' lines cross at M), so the walk follows the lower edge and
  // takes up the upper one at the first row whose centre is not below M.
  int lefts[2], rights[2], nl = 0, nr = 0;
  for (int i = 0; i < 3; i++) {
    if (dys[i] < 0) lefts[nl++] = i;
    if (dys[i] > 0) rights[nr++] = i;
  }
  // The lower of two edges: going down (left), it ends at the bottom
  // vertex; going up (right), it starts there.
  int lowL = lefts[0], lowR = rights[0], upper = -1;
  int64_t split = INT32_MAX;
  if (nl == 2) {
    const int a = lefts[0], b = lefts[1];
    const bool aLow = Y[a == 2 ? 0 : a + 1] < Y[b == 2 ? 0 : b + 1];
    lowL = aLow ? a : b;
    upper = aLow ? b : a;
    split = ceilDiv16(Y[upper == 2 ? 0 : upper + 1] - 8);  // M is where the upper left edge ends
  } else if (nr == 2) {
    const int a = rights[0], b = rights[1];
    const bool aLow = Y[a] < Y[b];
    lowR = aLow ? a : b;
    upper = aLow ? b : a;
    split = ceilDiv16(Y[upper] - 8);  // M is where the upper right edge starts
  }
  t.lowL = int8_t(lowL), t.lowR = int8_t(lowR), t.upper = int8_t(upper);
  t.upperLeft = nl == 2;
  t.split = int32_t(std::clamp<int64_t>(split, INT32_MIN, INT32_MAX));
  return true;
}

// Draws the pixels of a set-up triangle that lie inside the clip into s.
// The planes stay anchored where the set-up put them, moved with the
// surface by whole pixels, so that every plane and edge value is the
// whole picture's; only the pixels drawn are limited to the clip.
template <class P>
__attribute__((always_inline)) static inline void drawSetUpBody(RasterSurface &s, const RasterPipeline &p,
                                                                const RasterSetUp &t, const RasterClip &c) {
  const int64_t cxlo = std::max(t.xlo, c.x0), cxhi = std::min(t.xhi, c.x1 - 1);
  const int64_t cylo = std::max(t.ylo, c.y0), cyhi = std::min(t.yhi, c.y1 - 1);
  if (cxlo > cxhi || cylo > cyhi) return;
  RasterPlanes pl = t.pl;
  pl.ax -= c.sx;
  pl.ay -= c.sy;
  const int64_t *X = t.X, *Y = t.Y;
  if constexpr (P::kWide) {
    if (t.small) {
      RasterEdges e;
      P::smallEdges(X, Y, 16 * cxlo + 8, 16 * cylo + 8, e);
      p.small(p, s, pl, e, int(cxlo - c.sx), int(cylo - c.sy), int(cxhi - cxlo + 1), int(cyhi - cylo + 1));
      return;
    }
  }

  auto walkFrom = [&](int i, int64_t y) __attribute__((always_inline)) { return edgeWalk(X, Y, i, y); };
  const int64_t split = std::clamp<int64_t>(t.split, cylo, cyhi + 1);
  EdgeWalk left = walkFrom(t.lowL, cylo), right = walkFrom(t.lowR, cylo);

  // The spans of the rows, handed to the span loop a batch at a time.
  // Left: px >= ceil(-K/den) = -floor(K/den). Right: px <= floor(K/den).
  const int kBatch = 64;
  int32_t spans[2 * kBatch];
  for (int64_t y = cylo; y <= cyhi; y += kBatch) {
    const int rows = int(std::min<int64_t>(kBatch, cyhi - y + 1));
    for (int i = 0; i < rows; i++) {
      if (y + i == split) (t.upperLeft ? left : right) = walkFrom(t.upper, split);
      // Both limited to [cxlo, cxhi + 1], the first never above the second.
      int64_t r = std::max(cxlo, std::min(cxhi + 1, right.q + 1));
      int64_t l = std::min(r, std::max(cxlo, -left.q));
      spans[2 * i] = int32_t(l - c.sx);
      spans[2 * i + 1] = int32_t(r - c.sx);
      left.step();
      right.step();
    }
    p.span(p, s, pl, int(y - c.sy), rows, spans);
  }
}


// Beyond the exact range: cut the triangle to a box around the picture
// in double precision (attributes follow linearly on the screen, as they
// are interpolated), and hand the pieces, as a fan, to piece(a, b, c).
// The cut points are rounded to 1/32 pixel far from the screen, so the
// edges on the screen stay within a small fraction of a pixel of the
// exact ones for coordinates up to about 1e12; beyond that (which no
// projection of the program makes) the triangle is still drawn inside the
// picture only, but its edges are as good as a double's precision at that
// size.
template <typename Piece>
static void cutToBox(int pictureWidth, int pictureHeight, const RasterVertex &a, const RasterVertex &b, const RasterVertex &c,
                     Piece piece) {
  struct P {
    double x, y, r, g, b, a, oow;
  };
  auto from = [](const RasterVertex &v) { return P{v.x, v.y, v.r, v.g, v.b, v.a, v.oow}; };
  P poly[9] = {from(a), from(b), from(c)}, next[9];
  int n = 3;
  const double bound[4] = {-kClipMargin, pictureWidth + kClipMargin, -kClipMargin, pictureHeight + kClipMargin};
  for (int side = 0; side < 4 && n > 0; side++) {
    auto dist = [&](const P &q) {
      double t = side < 2 ? q.x : q.y;
      return side % 2 == 0 ? t - bound[side] : bound[side] - t;  // >= 0 inside
    };
    int m = 0;
    for (int i = 0; i < n; i++) {
      const P &q = poly[i], &r = poly[(i + 1) % n];
      double dq = dist(q), dr = dist(r);
      if (dq >= 0) next[m++] = q;
      if ((dq >= 0) != (dr >= 0)) {
        // From the end inside, whose coordinates are the smaller ones.
        const P &in = dq >= 0 ? q : r, &out = dq >= 0 ? r : q;
        double din = dq >= 0 ? dq : dr, dout = dq >= 0 ? dr : dq;
        double t = din / (din - dout);
        auto mix = [t](double u, double w) { return u + (w - u) * t; };
        P cut{mix(in.x, out.x), mix(in.y, out.y), mix(in.r, out.r), mix(in.g, out.g),
              mix(in.b, out.b), mix(in.a, out.a), mix(in.oow, out.oow)};
        // On the boundary by definition, whatever the rounding of huge values.
        (side < 2 ? cut.x : cut.y) = bound[side];
        next[m++] = cut;
      }
    }
    n = m;
    std::copy(next, next + n, poly);
  }
  if (n < 3) return;
  RasterVertex fan[9] = {};
  for (int i = 0; i < n; i++) {
    const P &q = poly[i];
    // Inside the box up to rounding; held there so that set-up stays in range.
    fan[i].x = float(clampTo(q.x, bound[0], bound[1]));
    fan[i].y = float(clampTo(q.y, bound[2], bound[3]));
    fan[i].r = float(q.r);
    fan[i].g = float(q.g);
    fan[i].b = float(q.b);
    fan[i].a = float(q.a);
    fan[i].oow = float(q.oow);
  }
  for (int i = 1; i + 1 < n; i++) piece(fan[0], fan[i], fan[i + 1]);
}


}  // namespace
