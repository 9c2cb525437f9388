// The set-up compiled for AVX2 (which brings no fused multiply-add, and
// contraction is off, so its scalar double arithmetic is the baseline's):
// the shared set-up with the box, the colour planes and a small
// triangle's edge functions in vector lanes, and eight triangles set up
// at once. Every value is the baseline set-up's, to the bit. It runs only
// where rasterMachineLoops chose AVX2.
#include "raster/raster_avx2.h"
#include "raster/raster_setup_body.h"

namespace {

// A vertex's B, G, R, A, cut to +-kColorLimit as the scalar planes have them.
// Two loads and two shuffles: r, g, b lie together, a two floats after b
// (the layout vertexFlags checks), so a load at r gives (r, g, b, ooz)
// and one at ooz (ooz, a, oow, next); the floats are only moved.
static inline __m256d channels(const RasterVertex *q) {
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
static inline bool colorPlanesAvx(const PlaneGeometry &g, const RasterVertex *const *v,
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


static inline Box boxWide(const int64_t *X, const int64_t *Y, int width,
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
static inline void smallEdgesWide(const int64_t *X, const int64_t *Y, int64_t xc,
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


// The set-up's AVX2 part.
struct WideSetUp {
  static constexpr bool kWide = true;
  static Box box(const int64_t *X, const int64_t *Y, int width, int height) { return boxWide(X, Y, width, height); }
  static bool colorPlanes(const PlaneGeometry &g, const RasterVertex *const *v, RasterPlanes &pl) {
    return colorPlanesAvx(g, v, pl);
  }
  static void smallEdges(const int64_t *X, const int64_t *Y, int64_t xc, int64_t yc, RasterEdges &e) {
    smallEdgesWide(X, Y, xc, yc, e);
  }
};

}  // namespace

bool rasterSetUpExactAvx2(const RasterPipeline &p, int width, int height, const RasterVertex *v0, const RasterVertex *v1,
                          const RasterVertex *v2, RasterSetUp &t) {
  return setUpExact<WideSetUp>(p, width, height, v0, v1, v2, t);
}

void rasterDrawSetUpAvx2(RasterSurface &s, const RasterPipeline &p, const RasterSetUp &t, const RasterClip &c) {
  drawSetUpBody<WideSetUp>(s, p, t, c);
}

void rasterDrawExactAvx2(RasterSurface &s, const RasterPipeline &p, const RasterVertex *v0, const RasterVertex *v1,
                         const RasterVertex *v2) {
  RasterSetUp t;
  if (setUpExact<WideSetUp>(p, s.width, s.height, v0, v1, v2, t))
    drawSetUpBody<WideSetUp>(s, p, t, RasterClip{0, 0, s.width, s.height, 0, 0});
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
inline void rows4(const RasterVertex *const *tri, int k, int off, __m256 *row) {
  for (int t = 0; t < 4; t++) {
    const float *lo = reinterpret_cast<const float *>(tri[t] + k) + off;
    const float *hi = reinterpret_cast<const float *>(tri[t + 4] + k) + off;
    row[t] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
  }
}

// The vertex-k columns of eight triangles (t = 0..7 from v + 3t): three
// 16-byte loads per vertex, x y z r / g b ooz a / oow ..., transposed.
inline void loadVertex(const RasterVertex *const *tri, int k, Lanes8 &o) {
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
  const RasterVertex *v;
  int n, small, skip;  // triangles; lanes for the small loop, lanes with nothing to draw
};

// One plane over four lanes, as setUpExact's plane().
struct Geo4 {
  __m256d inv, e1x, e1y, e2x, e2y, ux, uy;
};
inline void plane4(const Geo4 &g, __m256d a0, __m256d a1, __m256d a2, __m256d &at,
                                                   __m256d &gx, __m256d &gy) {
  const __m256d d1 = _mm256_sub_pd(a1, a0), d2 = _mm256_sub_pd(a2, a0);
  gx = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(d1, g.e2y), _mm256_mul_pd(d2, g.e1y)), g.inv);
  gy = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(d2, g.e1x), _mm256_mul_pd(d1, g.e2x)), g.inv);
  at = _mm256_add_pd(_mm256_add_pd(a0, _mm256_mul_pd(gx, g.ux)), _mm256_mul_pd(gy, g.uy));
}

inline __m256d half(__m256 v, int h) {
  return _mm256_cvtps_pd(h ? _mm256_extractf128_ps(v, 1) : _mm256_castps256_ps128(v));
}
inline __m256d halfInt(__m256i v, int h) {
  return _mm256_cvtepi32_pd(h ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v));
}

// Four channels' lanes of four triangles (v[ch] lane t) stored as four
// triangles' channels (out[t][ch]): a 4 x 4 transpose.
inline void storeByTriangle(const __m128i *v, int32_t (*out)[4]) {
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
void setUpEight(int width, int height, const RasterVertex *v, int n, RasterSmallBatch &su,
                                                int *smallLanes, int *skipLanes) {
  const RasterVertex *tri[8];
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
void drawEight(RasterSurface &s, const RasterPipeline &p, const SmallSetup &su) {
  const RasterVertex *v = su.v;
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

void rasterSetUpEightAvx2(int width, int height, const RasterVertex *v, int n, RasterSmallBatch &b, int *smallLanes,
                          int *skipLanes) {
  setUpEight(width, height, v, n, b, smallLanes, skipLanes);
}

void rasterTrianglesAvx2(RasterSurface &s, const RasterPipeline &p, const RasterVertex *v, size_t n) {
  SmallSetup su;
  for (size_t i = 0; i < n; i += 8) {
    su.v = v + 3 * i;
    su.n = int(std::min<size_t>(8, n - i));
    setUpEight(s.width, s.height, su.v, su.n, su, &su.small, &su.skip);
    drawEight(s, p, su);
  }
}
