// Triangle set-up: vertices to 1/16-pixel integers, the attribute planes,
// then either the exact edge walk that finds each row's span, or, for a
// triangle of a few pixels when the pipeline has a loop for that, the edge
// functions handed over to be tested at every pixel of its box.
//
// Fill rule: a pixel is drawn when its centre lies inside the triangle, or
// on an edge that is a left edge or a top edge (for a counter-clockwise
// triangle with y up: an edge going down, or a horizontal edge going
// left). The edge functions are exact 64-bit integers, so two triangles
// sharing an edge evaluate it with opposite signs and exactly one of them
// owns each pixel centre on it, whichever their winding.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "raster.h"
#include "raster_span.h"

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
__attribute__((always_inline)) static inline int vertexFlags(const GrVertex &a, const GrVertex &b, const GrVertex &c) {
  static_assert(offsetof(GrVertex, r) == 12 && offsetof(GrVertex, ooz) == 24 && offsetof(GrVertex, oow) == 32 &&
                    sizeof(GrVertex) >= 40,
                "the vertex layout the loads below assume");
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
  for (const GrVertex *v : {&a, &b, &c}) {
    const __m128i q0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&v->x));
    const __m128i q1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&v->r));
    const __m128i q2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&v->ooz));
    badX = _mm_or_si128(badX, notFinite(q0));
    badR = _mm_or_si128(badR, _mm_or_si128(notFinite(q1), notFinite(q2)));
    far = _mm_or_si128(far, _mm_cmpgt_epi32(_mm_and_si128(q0, absMask), limit));
  }
  const __m128i bad = _mm_or_si128(_mm_and_si128(badX, atX), _mm_and_si128(badR, atR));
  return (_mm_movemask_epi8(bad) ? kNonFinite : 0) | (_mm_movemask_epi8(_mm_and_si128(far, xy)) ? kBeyondExact : 0);
}

// A coordinate in 1/16 pixel, rounded to nearest (even on ties), as the
// processor's conversion does in its default rounding mode.
static inline int64_t toSixteenths(float v) { return _mm_cvtss_si64(_mm_set_ss(v * 16.0f)); }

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
  if (std::fabs(v) < 4.0e18) return uint32_t(uint64_t(_mm_cvtsd_si64(_mm_set_sd(v))));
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

// A vertex's B, G, R, A, cut to +-kColorLimit as the scalar planes have them.
// Two loads and two shuffles: r, g, b lie together, a two floats after b
// (the layout vertexFlags checks), so a load at r gives (r, g, b, ooz)
// and one at ooz (ooz, a, oow, next); the floats are only moved.
__attribute__((target("avx2"))) static inline __m256d channels(const GrVertex *q) {
  const __m128 lo = _mm_set1_ps(-kColorLimit), hi = _mm_set1_ps(kColorLimit);
  const __m128 rgb = _mm_loadu_ps(&q->r), oa = _mm_loadu_ps(&q->ooz);
  const __m128 ra = _mm_unpacklo_ps(rgb, oa);                            // r, ooz, g, a
  const __m128 bgra = _mm_shuffle_ps(rgb, ra, _MM_SHUFFLE(3, 0, 1, 2));  // b, g, r, a
  return _mm256_cvtps_pd(_mm_min_ps(_mm_max_ps(bgra, lo), hi));
}

// The four colour planes (B, G, R, A) at once in the lanes of AVX
// registers: the same double operations in the same order as
// setUpExact's plane(), lane by lane, so the planes are the same to the bit. False,
// with nothing written, when a value falls outside the 32-bit range the
// lane conversion covers (steep slivers); the scalar planes then reduce
// it modulo 2^32.
__attribute__((target("avx2"))) static inline bool colorPlanesAvx(const PlaneGeometry &g, const GrVertex *const *v,
                                                          RasterPlanes &pl) {
  const __m256d a0 = channels(v[0]), d1 = _mm256_sub_pd(channels(v[1]), a0), d2 = _mm256_sub_pd(channels(v[2]), a0);
  const __m256d inv = _mm256_set1_pd(g.invDet);
  const __m256d gx = _mm256_mul_pd(
      _mm256_sub_pd(_mm256_mul_pd(d1, _mm256_set1_pd(g.e2y)), _mm256_mul_pd(d2, _mm256_set1_pd(g.e1y))), inv);
  const __m256d gy = _mm256_mul_pd(
      _mm256_sub_pd(_mm256_mul_pd(d2, _mm256_set1_pd(g.e1x)), _mm256_mul_pd(d1, _mm256_set1_pd(g.e2x))), inv);
  const __m256d at = _mm256_add_pd(_mm256_add_pd(a0, _mm256_mul_pd(gx, _mm256_set1_pd(g.ux))),
                                   _mm256_mul_pd(gy, _mm256_set1_pd(g.uy)));
  const __m256d scale = _mm256_set1_pd(65536.0);
  const __m256d sat = _mm256_mul_pd(at, scale), sgx = _mm256_mul_pd(gx, scale), sgy = _mm256_mul_pd(gy, scale);
  // In range for the conversion (rounding to nearest, as fixedMod32's).
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  const __m256d limit = _mm256_set1_pd(2147483647.0);
  const __m256d big = _mm256_max_pd(_mm256_max_pd(_mm256_and_pd(sat, absMask), _mm256_and_pd(sgx, absMask)),
                                    _mm256_and_pd(sgy, absMask));
  if (_mm256_movemask_pd(_mm256_cmp_pd(big, limit, _CMP_LT_OQ)) != 15) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i *>(pl.c),
                   _mm_add_epi32(_mm256_cvtpd_epi32(sat), _mm_set1_epi32(0x8000)));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(pl.cx), _mm256_cvtpd_epi32(sgx));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(pl.cy), _mm256_cvtpd_epi32(sgy));
  return true;
}

// The bounding box in 1/16 pixel and the rows and columns whose centres
// lie in it, limited to the surface, as setUpExact's scalar lines have
// them, x in lane 0 and y in lane 1 of 32-bit lanes (coordinates in the
// exact range are below 2^29 in magnitude).
struct Box {
  int32_t xmin, ymin, xmax, ymax, xlo, ylo, xhi, yhi;
};
__attribute__((target("avx2"))) static inline Box boxWide(const int64_t *X, const int64_t *Y, int width,
                                                          int height) {
  const __m128i v0 = _mm_setr_epi32(int32_t(X[0]), int32_t(Y[0]), 0, 0);
  const __m128i v1 = _mm_setr_epi32(int32_t(X[1]), int32_t(Y[1]), 0, 0);
  const __m128i v2 = _mm_setr_epi32(int32_t(X[2]), int32_t(Y[2]), 0, 0);
  const __m128i lo = _mm_min_epi32(_mm_min_epi32(v0, v1), v2), hi = _mm_max_epi32(_mm_max_epi32(v0, v1), v2);
  const __m128i eight = _mm_set1_epi32(8), zero = _mm_setzero_si128();
  // ceil((lo - 8) / 16) = -floor((8 - lo) / 16); floor((hi - 8) / 16).
  const __m128i first = _mm_max_epi32(zero, _mm_sub_epi32(zero, _mm_srai_epi32(_mm_sub_epi32(eight, lo), 4)));
  const __m128i last = _mm_min_epi32(_mm_setr_epi32(width - 1, height - 1, 0, 0), _mm_srai_epi32(_mm_sub_epi32(hi, eight), 4));
  Box b;
  _mm_storel_epi64(reinterpret_cast<__m128i *>(&b.xmin), lo);
  _mm_storel_epi64(reinterpret_cast<__m128i *>(&b.xmax), hi);
  _mm_storel_epi64(reinterpret_cast<__m128i *>(&b.xlo), first);
  _mm_storel_epi64(reinterpret_cast<__m128i *>(&b.xhi), last);
  return b;
}

// A small triangle's edge functions E + bias (as the edge walk defines
// them in setUpExact) for its three edges at once in 32-bit lanes,
// with their steps per column and per row. Exact: the small
// path takes only triangles under 4096 sixteenths across, so every
// difference below is under 2^13 in magnitude, the products under 2^26.
// X and Y are the counter-clockwise vertices, (xc, yc) the first pixel's
// centre, both in 1/16 pixel.
__attribute__((target("avx2"))) static inline void smallEdgesWide(const int64_t *X, const int64_t *Y, int64_t xc,
                                                                  int64_t yc, RasterEdges &e) {
  const __m128i xi = _mm_setr_epi32(int32_t(X[0]), int32_t(X[1]), int32_t(X[2]), 0);
  const __m128i yi = _mm_setr_epi32(int32_t(Y[0]), int32_t(Y[1]), int32_t(Y[2]), 0);
  // Edge i runs from vertex i to vertex j = i + 1 (mod 3).
  const __m128i xj = _mm_shuffle_epi32(xi, _MM_SHUFFLE(3, 0, 2, 1)), yj = _mm_shuffle_epi32(yi, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128i dx = _mm_sub_epi32(xj, xi), dy = _mm_sub_epi32(yj, yi), zero = _mm_setzero_si128();
  // Lanes of left and top edges (dy < 0, or dy == 0 and dx < 0) get bias 0, the others -1.
  const __m128i owns = _mm_or_si128(_mm_cmplt_epi32(dy, zero),
                                    _mm_and_si128(_mm_cmpeq_epi32(dy, zero), _mm_cmplt_epi32(dx, zero)));
  const __m128i bias = _mm_xor_si128(owns, _mm_set1_epi32(-1));
  // Coordinates in the exact range fit 32 bits (below 2^29 in magnitude).
  const __m128i ry = _mm_sub_epi32(_mm_set1_epi32(int32_t(yc)), yi), rx = _mm_sub_epi32(_mm_set1_epi32(int32_t(xc)), xi);
  const __m128i at = _mm_add_epi32(_mm_sub_epi32(_mm_mullo_epi32(dx, ry), _mm_mullo_epi32(dy, rx)), bias);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(e.at), at);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(e.dx), _mm_slli_epi32(_mm_sub_epi32(zero, dy), 4));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(e.dy), _mm_slli_epi32(dx, 4));
}

// a when c, else b, through a mask rather than a branch: the winding,
// which decides it, is either way at random, and the compiler turned the
// plain ?: on pointers into a jump.
template <typename T>
static inline T *pick(bool c, T *a, T *b) {
  const uintptr_t mask = uintptr_t(0) - uintptr_t(c);
  return reinterpret_cast<T *>((reinterpret_cast<uintptr_t>(a) & mask) | (reinterpret_cast<uintptr_t>(b) & ~mask));
}

// Sets up one triangle within the exact range for a picture of
// pictureWidth x pictureHeight: false when it covers no pixel centre.
// WIDE: the colour planes with AVX, the whole set-up then compiled for
// AVX2 (drawExactAvx2 below).
template <bool WIDE>
__attribute__((always_inline)) static inline bool setUpExact(const RasterPipeline &p, int pictureWidth,
                                                             int pictureHeight, const GrVertex *v0, const GrVertex *v1,
                                                             const GrVertex *v2, RasterSetUp &t) {
  int64_t *X = t.X, *Y = t.Y;
  X[0] = toSixteenths(v0->x), X[1] = toSixteenths(v1->x), X[2] = toSixteenths(v2->x);
  Y[0] = toSixteenths(v0->y), Y[1] = toSixteenths(v1->y), Y[2] = toSixteenths(v2->y);
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return false;
  // Make it counter-clockwise (selects rather than a branch: either
  // winding is as likely).
  const bool cw = area < 0;
  const GrVertex *v[3] = {v0, pick(cw, v2, v1), pick(cw, v1, v2)};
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
  if constexpr (WIDE) {
    Box b = boxWide(X, Y, pictureWidth, pictureHeight);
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
  if constexpr (WIDE) planesDone = colorPlanesAvx(geo, v, pl);
  if (!planesDone) {
    auto color = [](float c) { return double(std::clamp(c, -kColorLimit, kColorLimit)); };
    const float GrVertex::*channel[4] = {&GrVertex::b, &GrVertex::g, &GrVertex::r, &GrVertex::a};
    for (int k = 0; k < 4; k++) {
      const float GrVertex::*m = channel[k];
      double at, gx, gy;
      plane(color(v[0]->*m), color(v[1]->*m), color(v[2]->*m), at, gx, gy);
      pl.c[k] = fixedMod32(at) + 0x8000u;
      pl.cx[k] = fixedMod32(gx);
      pl.cy[k] = fixedMod32(gy);
    }
  }
  {
    auto oow = [](float o) { return double(std::clamp(o, 0.0f, kOowLimit)); };
    double at, gx, gy;
    plane(oow(v[0]->oow), oow(v[1]->oow), oow(v[2]->oow), at, gx, gy);
    pl.o = float(at);
    pl.ox = float(gx);
    pl.oy = float(gy);
  }

  // Small triangles: the edge functions at each pixel of the box, no walk.
  // The small loops are AVX2 loops, and a pipeline has them only where it
  // also has the AVX2 set-up, so only that set-up hands triangles to them.
  t.small = WIDE && p.small && xhi - xlo < kRasterSmallCols && yhi - ylo < kRasterSmallRows && xmax - xmin < 4096 &&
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
template <bool WIDE>
__attribute__((always_inline)) static inline void drawSetUpBody(RasterSurface &s, const RasterPipeline &p,
                                                                const RasterSetUp &t, const RasterClip &c) {
  const int64_t cxlo = std::max(t.xlo, c.x0), cxhi = std::min(t.xhi, c.x1 - 1);
  const int64_t cylo = std::max(t.ylo, c.y0), cyhi = std::min(t.yhi, c.y1 - 1);
  if (cxlo > cxhi || cylo > cyhi) return;
  RasterPlanes pl = t.pl;
  pl.ax -= c.sx;
  pl.ay -= c.sy;
  const int64_t *X = t.X, *Y = t.Y;
  if constexpr (WIDE) {
    if (t.small) {
      RasterEdges e;
      smallEdgesWide(X, Y, 16 * cxlo + 8, 16 * cylo + 8, e);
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

// The set-up as the pipeline chose it: compiled for AVX2 (which brings no
// fused multiply-add, and contraction is off, so its scalar double
// arithmetic is the baseline's) with the colour planes in vector lanes,
// or for the baseline processor.
__attribute__((target("avx2"))) static bool setUpExactAvx2(const RasterPipeline &p, int w, int h, const GrVertex *v0,
                                                           const GrVertex *v1, const GrVertex *v2, RasterSetUp &t) {
  return setUpExact<true>(p, w, h, v0, v1, v2, t);
}
static bool setUpExactSse2(const RasterPipeline &p, int w, int h, const GrVertex *v0, const GrVertex *v1,
                           const GrVertex *v2, RasterSetUp &t) {
  return setUpExact<false>(p, w, h, v0, v1, v2, t);
}
__attribute__((target("avx2"))) static void drawSetUpAvx2(RasterSurface &s, const RasterPipeline &p,
                                                          const RasterSetUp &t, const RasterClip &c) {
  drawSetUpBody<true>(s, p, t, c);
}
static void drawSetUpSse2(RasterSurface &s, const RasterPipeline &p, const RasterSetUp &t, const RasterClip &c) {
  drawSetUpBody<false>(s, p, t, c);
}

// One triangle into the whole surface: set up and drawn at once.
__attribute__((target("avx2"))) static void drawExactAvx2(RasterSurface &s, const RasterPipeline &p,
                                                          const GrVertex *v0, const GrVertex *v1, const GrVertex *v2) {
  RasterSetUp t;
  if (setUpExact<true>(p, s.width, s.height, v0, v1, v2, t))
    drawSetUpBody<true>(s, p, t, RasterClip{0, 0, s.width, s.height, 0, 0});
}
static void drawExactSse2(RasterSurface &s, const RasterPipeline &p, const GrVertex *v0, const GrVertex *v1,
                          const GrVertex *v2) {
  RasterSetUp t;
  if (setUpExact<false>(p, s.width, s.height, v0, v1, v2, t))
    drawSetUpBody<false>(s, p, t, RasterClip{0, 0, s.width, s.height, 0, 0});
}
static void drawExact(RasterSurface &s, const RasterPipeline &p, const GrVertex *v0, const GrVertex *v1,
                      const GrVertex *v2) {
  (p.wideSetup ? drawExactAvx2 : drawExactSse2)(s, p, v0, v1, v2);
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
static void cutToBox(int pictureWidth, int pictureHeight, const GrVertex &a, const GrVertex &b, const GrVertex &c,
                     Piece piece) {
  struct P {
    double x, y, r, g, b, a, oow;
  };
  auto from = [](const GrVertex &v) { return P{v.x, v.y, v.r, v.g, v.b, v.a, v.oow}; };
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
  GrVertex fan[9] = {};
  for (int i = 0; i < n; i++) {
    const P &q = poly[i];
    // Inside the box up to rounding; held there so that set-up stays in range.
    fan[i].x = float(std::clamp(q.x, bound[0], bound[1]));
    fan[i].y = float(std::clamp(q.y, bound[2], bound[3]));
    fan[i].r = float(q.r);
    fan[i].g = float(q.g);
    fan[i].b = float(q.b);
    fan[i].a = float(q.a);
    fan[i].oow = float(q.oow);
  }
  for (int i = 1; i + 1 < n; i++) piece(fan[0], fan[i], fan[i + 1]);
}

void rasterTriangle(RasterSurface &s, const RasterPipeline &p, const GrVertex &a, const GrVertex &b,
                    const GrVertex &c) {
  if (s.width <= 0 || s.height <= 0 || !p.span) return;
  const int flags = vertexFlags(a, b, c);
  if (flags & kNonFinite) return;
  if (flags & kBeyondExact)
    cutToBox(s.width, s.height, a, b, c,
             [&](const GrVertex &u, const GrVertex &v, const GrVertex &w) { drawExact(s, p, &u, &v, &w); });
  else
    drawExact(s, p, &a, &b, &c);
}


// Eight triangles set up at once, one in each 32-bit lane (four in each
// double lane for the planes), for those that take the small loop; the
// others go one by one through rasterTriangle, in their order. Every
// value is computed with the operations setUpExact uses for a small
// triangle (the integer ones in 32 bits, exact for a box under 4096
// sixteenths, the planes with the same double operations in the same
// order), so each triangle's pixels are the ones rasterTriangle draws.
namespace {

// One float of each of the eight triangles' vertex k, by offset in the vertex.
struct Lanes8 {
  __m256 x, y, r, g, b, a, oow;
};

// Four floats from offset `off` of vertex k of triangles t (low half) and
// t + 4 (high half), for t = 0..3.
__attribute__((target("avx2"))) inline void rows4(const GrVertex *const *tri, int k, int off, __m256 *row) {
  for (int t = 0; t < 4; t++) {
    const float *lo = reinterpret_cast<const float *>(tri[t] + k) + off;
    const float *hi = reinterpret_cast<const float *>(tri[t + 4] + k) + off;
    row[t] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
  }
}

// The vertex-k columns of eight triangles (t = 0..7 from v + 3t): three
// 16-byte loads per vertex, x y z r / g b ooz a / oow ..., transposed.
__attribute__((target("avx2"))) inline void loadVertex(const GrVertex *const *tri, int k, Lanes8 &o) {
  __m256 q[4];
  rows4(tri, k, 0, q);  // x y z r
  {
    const __m256 t0 = _mm256_unpacklo_ps(q[0], q[1]), t1 = _mm256_unpacklo_ps(q[2], q[3]);  // x0 x1 y0 y1
    const __m256 t2 = _mm256_unpackhi_ps(q[0], q[1]), t3 = _mm256_unpackhi_ps(q[2], q[3]);  // z0 z1 r0 r1
    o.x = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    o.y = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    o.r = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
  }
  rows4(tri, k, 4, q);  // g b ooz a
  {
    const __m256 t0 = _mm256_unpacklo_ps(q[0], q[1]), t1 = _mm256_unpacklo_ps(q[2], q[3]);  // g0 g1 b0 b1
    const __m256 t2 = _mm256_unpackhi_ps(q[0], q[1]), t3 = _mm256_unpackhi_ps(q[2], q[3]);  // ooz0 ooz1 a0 a1
    o.g = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    o.b = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    o.a = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
  }
  rows4(tri, k, 8, q);  // oow ...
  {
    const __m256 t0 = _mm256_unpacklo_ps(q[0], q[1]), t1 = _mm256_unpacklo_ps(q[2], q[3]);
    o.oow = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
  }
}

// The batch for the small loop, with what drawEight needs besides.
struct SmallSetup : RasterSmallBatch {
  const GrVertex *v;
  int n, small, skip;  // triangles; lanes for the small loop, lanes with nothing to draw
};

// One plane over four lanes, as setUpExact's plane().
struct Geo4 {
  __m256d inv, e1x, e1y, e2x, e2y, ux, uy;
};
__attribute__((target("avx2"))) inline void plane4(const Geo4 &g, __m256d a0, __m256d a1, __m256d a2, __m256d &at,
                                                   __m256d &gx, __m256d &gy) {
  const __m256d d1 = _mm256_sub_pd(a1, a0), d2 = _mm256_sub_pd(a2, a0);
  gx = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(d1, g.e2y), _mm256_mul_pd(d2, g.e1y)), g.inv);
  gy = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(d2, g.e1x), _mm256_mul_pd(d1, g.e2x)), g.inv);
  at = _mm256_add_pd(_mm256_add_pd(a0, _mm256_mul_pd(gx, g.ux)), _mm256_mul_pd(gy, g.uy));
}

__attribute__((target("avx2"))) inline __m256d half(__m256 v, int h) {
  return _mm256_cvtps_pd(h ? _mm256_extractf128_ps(v, 1) : _mm256_castps256_ps128(v));
}
__attribute__((target("avx2"))) inline __m256d halfInt(__m256i v, int h) {
  return _mm256_cvtepi32_pd(h ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v));
}

// Four channels' lanes of four triangles (v[ch] lane t) stored as four
// triangles' channels (out[t][ch]): a 4 x 4 transpose.
__attribute__((target("avx2"))) inline void storeByTriangle(const __m128i *v, int32_t (*out)[4]) {
  const __m128i t0 = _mm_unpacklo_epi32(v[0], v[1]), t1 = _mm_unpacklo_epi32(v[2], v[3]);  // B0 G0 B1 G1, R0 A0 R1 A1
  const __m128i t2 = _mm_unpackhi_epi32(v[0], v[1]), t3 = _mm_unpackhi_epi32(v[2], v[3]);  // B2 G2 B3 G3, R2 A2 R3 A3
  _mm_store_si128(reinterpret_cast<__m128i *>(out[0]), _mm_unpacklo_epi64(t0, t1));
  _mm_store_si128(reinterpret_cast<__m128i *>(out[1]), _mm_unpackhi_epi64(t0, t1));
  _mm_store_si128(reinterpret_cast<__m128i *>(out[2]), _mm_unpacklo_epi64(t2, t3));
  _mm_store_si128(reinterpret_cast<__m128i *>(out[3]), _mm_unpackhi_epi64(t2, t3));
}

// Sets up up to eight triangles from v (three vertices each), n >= 1, for
// a width x height picture: into su's lanes those that take the small
// loop (their bits in *smallLanes), and in *skipLanes those with nothing
// to draw.
__attribute__((target("avx2"))) void setUpEight(int width, int height, const GrVertex *v, int n, RasterSmallBatch &su,
                                                int *smallLanes, int *skipLanes) {
  const GrVertex *tri[8];
  for (int t = 0; t < 8; t++) tri[t] = v + 3 * std::min(t, n - 1);
  Lanes8 in[3];
  for (int k = 0; k < 3; k++) loadVertex(tri, k, in[k]);

  // Not finite: any x, y, colour or oow with all exponent bits set.
  // Beyond the exact range: |x| or |y| above kExactLimit.
  const __m256i expMask = _mm256_set1_epi32(0x7F800000), absMask = _mm256_set1_epi32(0x7FFFFFFF);
  int32_t limitBits;
  std::memcpy(&limitBits, &kExactLimit, 4);
  const __m256i limit = _mm256_set1_epi32(limitBits);
  __m256i expMax = _mm256_setzero_si256(), far = _mm256_setzero_si256();
  for (int k = 0; k < 3; k++) {
    for (__m256 f : {in[k].x, in[k].y, in[k].r, in[k].g, in[k].b, in[k].a, in[k].oow})
      expMax = _mm256_max_epu32(expMax, _mm256_and_si256(_mm256_castps_si256(f), expMask));
    far = _mm256_or_si256(far, _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_castps_si256(in[k].x), absMask), limit));
    far = _mm256_or_si256(far, _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_castps_si256(in[k].y), absMask), limit));
  }
  const __m256i exact = _mm256_andnot_si256(_mm256_or_si256(far, _mm256_cmpeq_epi32(expMax, expMask)),
                                            _mm256_set1_epi32(-1));

  // Sixteenths, rounded as toSixteenths does (the exact range fits 32 bits).
  const __m256 sixteen = _mm256_set1_ps(16.0f);
  __m256i X[3], Y[3];
  for (int k = 0; k < 3; k++) {
    X[k] = _mm256_cvtps_epi32(_mm256_mul_ps(in[k].x, sixteen));
    Y[k] = _mm256_cvtps_epi32(_mm256_mul_ps(in[k].y, sixteen));
  }
  const __m256i xmin = _mm256_min_epi32(_mm256_min_epi32(X[0], X[1]), X[2]);
  const __m256i xmax = _mm256_max_epi32(_mm256_max_epi32(X[0], X[1]), X[2]);
  const __m256i ymin = _mm256_min_epi32(_mm256_min_epi32(Y[0], Y[1]), Y[2]);
  const __m256i ymax = _mm256_max_epi32(_mm256_max_epi32(Y[0], Y[1]), Y[2]);
  const __m256i k4096 = _mm256_set1_epi32(4096);
  // Under 4096 sixteenths across: every difference below is exact in 32 bits.
  const __m256i narrow = _mm256_and_si256(_mm256_cmpgt_epi32(k4096, _mm256_sub_epi32(xmax, xmin)),
                                          _mm256_cmpgt_epi32(k4096, _mm256_sub_epi32(ymax, ymin)));
  __m256i area = _mm256_sub_epi32(
      _mm256_mullo_epi32(_mm256_sub_epi32(X[1], X[0]), _mm256_sub_epi32(Y[2], Y[0])),
      _mm256_mullo_epi32(_mm256_sub_epi32(Y[1], Y[0]), _mm256_sub_epi32(X[2], X[0])));
  const __m256i zero = _mm256_setzero_si256();
  // Counter-clockwise: vertices 1 and 2 swapped where the area is negative.
  const __m256i cw = _mm256_cmpgt_epi32(zero, area);
  area = _mm256_abs_epi32(area);
  {
    const __m256i x1 = X[1], y1 = Y[1];
    X[1] = _mm256_blendv_epi8(x1, X[2], cw);
    X[2] = _mm256_blendv_epi8(X[2], x1, cw);
    Y[1] = _mm256_blendv_epi8(y1, Y[2], cw);
    Y[2] = _mm256_blendv_epi8(Y[2], y1, cw);
  }
  // Rows and columns whose centres lie in the box, limited to the picture.
  const __m256i eight = _mm256_set1_epi32(8), seven = _mm256_set1_epi32(7);
  const __m256i xlo = _mm256_max_epi32(zero, _mm256_sub_epi32(zero, _mm256_srai_epi32(_mm256_sub_epi32(eight, xmin), 4)));
  const __m256i xhi = _mm256_min_epi32(_mm256_set1_epi32(width - 1), _mm256_srai_epi32(_mm256_sub_epi32(xmax, eight), 4));
  __m256i ylo = _mm256_max_epi32(zero, _mm256_sub_epi32(zero, _mm256_srai_epi32(_mm256_sub_epi32(eight, ymin), 4)));
  __m256i yhi = _mm256_min_epi32(_mm256_set1_epi32(height - 1), _mm256_srai_epi32(_mm256_sub_epi32(ymax, eight), 4));
  // Edge i runs from vertex i to i + 1 (mod 3). A horizontal one limits
  // the rows: a bottom edge (going right) takes centres strictly above,
  // a top edge those on it or below.
  __m256i dxs[3], dys[3];
  for (int i = 0; i < 3; i++) {
    const int j = i == 2 ? 0 : i + 1;
    dxs[i] = _mm256_sub_epi32(X[j], X[i]);
    dys[i] = _mm256_sub_epi32(Y[j], Y[i]);
    const __m256i level = _mm256_cmpeq_epi32(dys[i], zero), right = _mm256_cmpgt_epi32(dxs[i], zero);
    const __m256i above = _mm256_sub_epi32(zero, _mm256_srai_epi32(_mm256_sub_epi32(seven, Y[i]), 4));
    const __m256i below = _mm256_srai_epi32(_mm256_sub_epi32(Y[i], eight), 4);
    ylo = _mm256_blendv_epi8(ylo, _mm256_max_epi32(ylo, above), _mm256_and_si256(level, right));
    yhi = _mm256_blendv_epi8(yhi, _mm256_min_epi32(yhi, below), _mm256_andnot_si256(right, level));
  }
  const __m256i cols = _mm256_add_epi32(_mm256_sub_epi32(xhi, xlo), _mm256_set1_epi32(1));
  const __m256i rows = _mm256_add_epi32(_mm256_sub_epi32(yhi, ylo), _mm256_set1_epi32(1));
  // Nothing to draw: no area, or no centre in the box (rasterTriangle
  // returns before drawing any).
  const __m256i empty = _mm256_or_si256(_mm256_cmpeq_epi32(area, zero),
                                        _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(1), cols),
                                                        _mm256_cmpgt_epi32(_mm256_set1_epi32(1), rows)));
  const __m256i fits = _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(kRasterSmallCols + 1), cols),
                                        _mm256_cmpgt_epi32(_mm256_set1_epi32(kRasterSmallRows + 1), rows));
  const __m256i ours = _mm256_and_si256(exact, narrow);
  const int skip = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(ours, empty)));
  int small = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(empty, _mm256_and_si256(ours, fits))));
  *skipLanes = skip;
  _mm256_store_si256(reinterpret_cast<__m256i *>(su.xlo), xlo);
  _mm256_store_si256(reinterpret_cast<__m256i *>(su.ylo), ylo);
  _mm256_store_si256(reinterpret_cast<__m256i *>(su.cols), cols);
  _mm256_store_si256(reinterpret_cast<__m256i *>(su.rows), rows);
  if (small) {
    // Edge functions at the first pixel's centre, as smallEdgesWide.
    const __m256i xc = _mm256_add_epi32(_mm256_slli_epi32(xlo, 4), eight);
    const __m256i yc = _mm256_add_epi32(_mm256_slli_epi32(ylo, 4), eight);
    for (int i = 0; i < 3; i++) {
      const __m256i owns = _mm256_or_si256(_mm256_cmpgt_epi32(zero, dys[i]),
                                           _mm256_and_si256(_mm256_cmpeq_epi32(dys[i], zero), _mm256_cmpgt_epi32(zero, dxs[i])));
      const __m256i bias = _mm256_xor_si256(owns, _mm256_set1_epi32(-1));
      const __m256i at = _mm256_add_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(dxs[i], _mm256_sub_epi32(yc, Y[i])),
                                                           _mm256_mullo_epi32(dys[i], _mm256_sub_epi32(xc, X[i]))),
                                          bias);
      _mm256_store_si256(reinterpret_cast<__m256i *>(su.at[i]), at);
      _mm256_store_si256(reinterpret_cast<__m256i *>(su.dx[i]), _mm256_slli_epi32(_mm256_sub_epi32(zero, dys[i]), 4));
      _mm256_store_si256(reinterpret_cast<__m256i *>(su.dy[i]), _mm256_slli_epi32(dxs[i], 4));
    }
    // The attributes of the counter-clockwise vertices 1 and 2.
    for (__m256 Lanes8::*m : {&Lanes8::b, &Lanes8::g, &Lanes8::r, &Lanes8::a, &Lanes8::oow}) {
      const __m256 m1 = in[1].*m, m2 = in[2].*m, c = _mm256_castsi256_ps(cw);
      in[1].*m = _mm256_blendv_ps(m1, m2, c);
      in[2].*m = _mm256_blendv_ps(m2, m1, c);
    }
    const __m256 cLo = _mm256_set1_ps(-kColorLimit), cHi = _mm256_set1_ps(kColorLimit);
    const __m256 oHi = _mm256_set1_ps(kOowLimit), oLo = _mm256_setzero_ps();
    // std::clamp's order: a zero oow keeps its sign, as the scalar set-up has it.
    const __m256 Lanes8::*channel[4] = {&Lanes8::b, &Lanes8::g, &Lanes8::r, &Lanes8::a};
    __m256 col[4][3], oow[3];
    for (int k = 0; k < 3; k++) {
      for (int ch = 0; ch < 4; ch++) col[ch][k] = _mm256_min_ps(_mm256_max_ps(in[k].*channel[ch], cLo), cHi);
      oow[k] = _mm256_min_ps(_mm256_max_ps(oLo, in[k].oow), oHi);
    }
    const __m256d sixteenth = _mm256_set1_pd(1.0 / 16.0), halfPixel = _mm256_set1_pd(0.5);
    const __m256d scale = _mm256_set1_pd(65536.0), limit = _mm256_set1_pd(2147483647.0);
    const __m256d absPd = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    int inRange = 0;
    for (int h = 0; h < 2; h++) {
      Geo4 g;
      g.inv = _mm256_div_pd(_mm256_set1_pd(256.0), halfInt(area, h));
      const __m256d x0 = _mm256_mul_pd(halfInt(X[0], h), sixteenth), y0 = _mm256_mul_pd(halfInt(Y[0], h), sixteenth);
      g.e1x = _mm256_sub_pd(_mm256_mul_pd(halfInt(X[1], h), sixteenth), x0);
      g.e1y = _mm256_sub_pd(_mm256_mul_pd(halfInt(Y[1], h), sixteenth), y0);
      g.e2x = _mm256_sub_pd(_mm256_mul_pd(halfInt(X[2], h), sixteenth), x0);
      g.e2y = _mm256_sub_pd(_mm256_mul_pd(halfInt(Y[2], h), sixteenth), y0);
      g.ux = _mm256_sub_pd(_mm256_add_pd(halfInt(xlo, h), halfPixel), x0);
      g.uy = _mm256_sub_pd(_mm256_add_pd(halfInt(ylo, h), halfPixel), y0);
      __m256d big = _mm256_setzero_pd();
      __m128i cAt[4], cGx[4], cGy[4];  // by channel, the four triangles in lanes
      for (int ch = 0; ch < 4; ch++) {
        __m256d at, gx, gy;
        plane4(g, half(col[ch][0], h), half(col[ch][1], h), half(col[ch][2], h), at, gx, gy);
        at = _mm256_mul_pd(at, scale), gx = _mm256_mul_pd(gx, scale), gy = _mm256_mul_pd(gy, scale);
        big = _mm256_max_pd(big, _mm256_max_pd(_mm256_max_pd(_mm256_and_pd(at, absPd), _mm256_and_pd(gx, absPd)),
                                               _mm256_and_pd(gy, absPd)));
        cAt[ch] = _mm_add_epi32(_mm256_cvtpd_epi32(at), _mm_set1_epi32(0x8000));
        cGx[ch] = _mm256_cvtpd_epi32(gx);
        cGy[ch] = _mm256_cvtpd_epi32(gy);
      }
      // Stored by triangle, its four channels together.
      storeByTriangle(cAt, su.c + 4 * h);
      storeByTriangle(cGx, su.cx + 4 * h);
      storeByTriangle(cGy, su.cy + 4 * h);
      inRange |= _mm256_movemask_pd(_mm256_cmp_pd(big, limit, _CMP_LT_OQ)) << (4 * h);
      __m256d at, gx, gy;
      plane4(g, half(oow[0], h), half(oow[1], h), half(oow[2], h), at, gx, gy);
      _mm_store_ps(su.o + 4 * h, _mm256_cvtpd_ps(at));
      _mm_store_ps(su.ox + 4 * h, _mm256_cvtpd_ps(gx));
      _mm_store_ps(su.oy + 4 * h, _mm256_cvtpd_ps(gy));
    }
    // A colour value beyond the lanes' conversion (steep slivers) goes
    // the scalar way, which reduces it modulo 2^32.
    small &= inRange;
  }
  *smallLanes = small;
}

// Draws the triangles set up in su, in their order: each run of small
// ones through the pipeline's small loop for a batch, the others one by one.
__attribute__((target("avx2"))) void drawEight(RasterSurface &s, const RasterPipeline &p, const SmallSetup &su) {
  const GrVertex *v = su.v;
  const unsigned small = unsigned(su.small), skip = unsigned(su.skip);
  for (int t = 0; t < su.n;) {
    if (small >> t & 1) {
      const int end = std::min(su.n, t + __builtin_ctz(~(small >> t)));
      p.smallRun(p, s, su, t, end);
      t = end;
    } else {
      if (!(skip >> t & 1)) rasterTriangle(s, p, v[3 * t], v[3 * t + 1], v[3 * t + 2]);
      t++;
    }
  }
}

}  // namespace

void rasterTriangles(RasterSurface &s, const RasterPipeline &p, const GrVertex *v, size_t n) {
  if (s.width <= 0 || s.height <= 0 || !p.span) return;
  if (!p.wideSetup || !p.smallRun || s.width < kRasterSmallMinWidth) {
    for (size_t i = 0; i < n; i++) rasterTriangle(s, p, v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    return;
  }
  SmallSetup su;
  for (size_t i = 0; i < n; i += 8) {
    su.v = v + 3 * i;
    su.n = int(std::min<size_t>(8, n - i));
    setUpEight(s.width, s.height, su.v, su.n, su, &su.small, &su.skip);
    drawEight(s, p, su);
  }
}

// For the tiles: the same set-up, kept. A triangle that rasterTriangles
// would draw one by one is set up here by the same scalar set-up, each in
// its turn, so the entries come in submission order.
void rasterSetUpAll(const RasterPipeline &p, int width, int height, const GrVertex *v, size_t n,
                    RasterSetUpList &out) {
  out.eightsUsed = out.othersUsed = out.entries = 0;
  if (width <= 0 || height <= 0 || !p.span) return;
  if (out.order.size() < n) out.order.resize(n);
  auto add = [&](uint32_t entry) {
    if (out.entries == out.order.size()) out.order.resize(2 * out.order.size());  // a cut triangle's pieces
    out.order[out.entries++] = entry;
  };
  auto setUpOne = [&](const GrVertex &a, const GrVertex &b, const GrVertex &c) {
    if (out.othersUsed == out.others.size()) out.others.resize(std::max<size_t>(64, 2 * out.others.size()));
    RasterSetUp &t = out.others[out.othersUsed];
    if ((p.wideSetup ? setUpExactAvx2 : setUpExactSse2)(p, width, height, &a, &b, &c, t))
      add(uint32_t(out.othersUsed++) << 1);
  };
  auto scalar = [&](const GrVertex &a, const GrVertex &b, const GrVertex &c) {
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
    setUpEight(width, height, v + 3 * i, count, b, &small, &skip);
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
    (p.wideSetup ? drawSetUpAvx2 : drawSetUpSse2)(s, p, list.others[entry >> 1], clip);
}
