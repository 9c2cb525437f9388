// The span loops: for each pixel of a row, depth test and write, Gouraud
// colour, fog, blend. One plain loop handles every state combination; the
// vector loops (SSE2 here, AVX2 in raster_span_avx2.cpp, both over the
// pipeline of raster_pixels.h) are specialised at compile time for the
// combinations the program uses and must give exactly the pixels the
// plain loop gives.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "raster/raster_avx2.h"
#include "raster/raster_avx512.h"
#include "raster/raster_pixels.h"

static bool depthPasses(int fn, int32_t d, int32_t old) {
  switch (fn) {
    case kRasterNever: return false;
    case kRasterLess: return d < old;
    case kRasterEqual: return d == old;
    case kRasterLessEqual: return d <= old;
    case kRasterGreater: return d > old;
    case kRasterNotEqual: return d != old;
    case kRasterGreaterEqual: return d >= old;
    default: return true;
  }
}

// A blend factor 0..255 for channel k (3 is alpha) of source s over
// destination d.
static int blendFactor(int code, int k, const int *s, const int *d) {
  switch (code) {
    case kRasterBlendZero: return 0;
    case kRasterBlendSrcAlpha: return s[3];
    case kRasterBlendSrcColor: return s[k];
    case kRasterBlendDstAlpha: return d[3];
    case kRasterBlendOne: return 255;
    case kRasterBlendOneMinusSrcAlpha: return 255 - s[3];
    default: return 0;
  }
}

// Every state combination, one pixel at a time. The alpha test compares
// against a reference value of 0 (the API has no call to change it); a
// constant alpha source is opaque.
static void genericRow(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl, int y,
                       int x0, int x1) {
  const RasterStates &st = p.states;
  const size_t row = size_t(s.height - 1 - y) * s.width;
  uint32_t *cp = s.color.data() + row;
  int32_t *dp = s.depth.data() + row;
  const bool depthOn = st.depthMode != kRasterDepthOff;
  const uint32_t dy = uint32_t(y - pl.ay);
  uint32_t crow[4];
  for (int k = 0; k < 4; k++) crow[k] = pl.c[k] + pl.cy[k] * dy;
  const float orow = pl.o + pl.oy * float(y - pl.ay);
  const int fogc[3] = {int(st.fogColor & 255), int((st.fogColor >> 8) & 255),
                       int((st.fogColor >> 16) & 255)};
  for (int x = x0; x < x1; x++) {
    float oow = orow + pl.ox * float(x - pl.ax);
    int32_t bits;
    std::memcpy(&bits, &oow, 4);
    int32_t d = rasterDepthOfBits(bits);
    if (depthOn && !depthPasses(st.depthFunction, d, dp[x])) continue;
    int src[4];
    const uint32_t dx = uint32_t(x - pl.ax);
    for (int k = 0; k < 4; k++) src[k] = std::clamp(int32_t(crow[k] + pl.cx[k] * dx) >> 16, 0, 255);
    if (st.alphaSource != kRasterAlphaIterated) src[3] = 255;
    if (!depthPasses(st.alphaTest, src[3], 0)) continue;
    if (depthOn && st.depthMask) dp[x] = d;
    int f = 0;
    if (st.fogMode == kRasterFogTable) f = int(p.fogWeights[rasterFogIndex(d)] & 0xFFFF);
    if (st.fogMode == kRasterFogIteratedAlpha) f = src[3];
    if (f)
      for (int k = 0; k < 3; k++) src[k] = rasterDiv255(src[k] * (255 - f) + fogc[k] * f);
    const uint32_t old = cp[x];
    const int dst[4] = {int(old & 255), int((old >> 8) & 255), int((old >> 16) & 255), int(old >> 24)};
    uint32_t out = 0;
    for (int k = 3; k >= 0; k--) {
      int sf = blendFactor(k < 3 ? st.blendRgbSrc : st.blendAlphaSrc, k, src, dst);
      int df = blendFactor(k < 3 ? st.blendRgbDst : st.blendAlphaDst, k, src, dst);
      int v = std::min(255, rasterDiv255(src[k] * sf + dst[k] * df));
      out = out << 8 | uint32_t(v);
    }
    cp[x] = out;
  }
}

static void spanGeneric(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl, int y0,
                        int rows, const int32_t *spans) {
  for (int i = 0; i < rows; i++) genericRow(p, s, pl, y0 + i, spans[2 * i], spans[2 * i + 1]);
}

// The channels of pixel (x, y), as RasterPlanes defines them.
static inline __m128i channelsAt(const RasterPlanes &pl, int x, int y) {
  const uint32_t dx = uint32_t(x - pl.ax), dy = uint32_t(y - pl.ay);
  return _mm_setr_epi32(int(pl.c[0] + pl.cy[0] * dy + pl.cx[0] * dx), int(pl.c[1] + pl.cy[1] * dy + pl.cx[1] * dx),
                        int(pl.c[2] + pl.cy[2] * dy + pl.cx[2] * dx), int(pl.c[3] + pl.cy[3] * dy + pl.cx[3] * dx));
}

namespace {

// The SSE2 loops: four pixels to a register, two to each 64 bits of
// channels.
struct Vec128 {
  using I = __m128i;
  using F = __m128;
  static I zero() { return _mm_setzero_si128(); }
  using Lanes = I;  // all ones in a lane drawn
  static Lanes noLanes() { return zero(); }
  static I set32(int v) { return _mm_set1_epi32(v); }
  static I set16(short v) { return _mm_set1_epi16(v); }
  static I set64(int64_t v) { return _mm_set1_epi64x(v); }
  static F set1f(float v) { return _mm_set1_ps(v); }
  static I broadcast(__m128i v) { return v; }
  static I add32(I a, I b) { return _mm_add_epi32(a, b); }
  static I sub32(I a, I b) { return _mm_sub_epi32(a, b); }
  static I gt32(I a, I b) { return _mm_cmpgt_epi32(a, b); }
  static I eq32(I a, I b) { return _mm_cmpeq_epi32(a, b); }
  static I and_(I a, I b) { return _mm_and_si128(a, b); }
  static I andnot(I a, I b) { return _mm_andnot_si128(a, b); }
  static I or_(I a, I b) { return _mm_or_si128(a, b); }
  static bool none(I m) { return _mm_movemask_epi8(m) == 0; }
  static I select(I m, I a, I b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
  static I srai32(I a, int n) { return _mm_srai_epi32(a, n); }
  static I srli32(I a, int n) { return _mm_srli_epi32(a, n); }
  static I noNegative(I a) { return _mm_andnot_si128(_mm_srai_epi32(a, 31), a); }
  static F addf(F a, F b) { return _mm_add_ps(a, b); }
  static F mulf(F a, F b) { return _mm_mul_ps(a, b); }
  static I bits(F a) { return _mm_castps_si128(a); }
  // The signed pack keeps every channel (they fit 16 bits), then the clamp.
  static I channels255(I a, I b) {
    return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128()), _mm_set1_epi16(255));
  }
  static I add16(I a, I b) { return _mm_add_epi16(a, b); }
  static I sub16(I a, I b) { return _mm_sub_epi16(a, b); }
  static I mullo16(I a, I b) { return _mm_mullo_epi16(a, b); }
  static I mulhi16(I a, I b) { return _mm_mulhi_epu16(a, b); }
  static I subsu16(I a, I b) { return _mm_subs_epu16(a, b); }
  static I min16(I a, I b) { return _mm_min_epi16(a, b); }
  static I unpacklo8(I a, I b) { return _mm_unpacklo_epi8(a, b); }
  static I unpackhi8(I a, I b) { return _mm_unpackhi_epi8(a, b); }
  static I packus16(I a, I b) { return _mm_packus_epi16(a, b); }
  // Each pixel's alpha into its B, G, R lanes; its A lane 0.
  static I alphaInBGR(I s) {
    return _mm_and_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF),
                         _mm_set1_epi64x(0x0000FFFFFFFFFFFFll));
  }

  // The fog amounts of four pixels, each looked up on its own as f, f, f, 0.
  struct FogTables {
    const uint64_t *weights;
    explicit FogTables(const RasterPipeline &p) : weights(p.fogWeights) {}
    template <bool RUN>
    void pick(I idx, I *f01, I *f23) const {
      *f01 = _mm_set_epi64x(int64_t(weights[_mm_extract_epi16(idx, 2)]), int64_t(weights[_mm_extract_epi16(idx, 0)]));
      *f23 = _mm_set_epi64x(int64_t(weights[_mm_extract_epi16(idx, 6)]), int64_t(weights[_mm_extract_epi16(idx, 4)]));
    }
  };
};

// Four neighbouring pixels of a row from cp, dp.
struct Group {
  uint32_t *cp;
  int32_t *dp;
  __m128i loadColor() const { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(cp)); }
  __m128i loadDepth() const { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(dp)); }
  void storeColor(__m128i v) const { _mm_storeu_si128(reinterpret_cast<__m128i *>(cp), v); }
  void storeDepth(__m128i v) const { _mm_storeu_si128(reinterpret_cast<__m128i *>(dp), v); }
};

}  // namespace

// Rows are walked in groups of four pixels from each span's first pixel.
// Lanes past the span's end are computed and written back unchanged; the
// surfaces' padding covers a group that runs past the last pixel.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
static void spanSse2(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl, int y0, int rows,
                     const int32_t *spans) {
  if (BLEND && rasterOpaque(pl)) return spanSse2<DEPTH_FN, DEPTH_WRITE, FOG, false>(p, s, pl, y0, rows, spans);
  const RasterPixels<Vec128, DEPTH_FN, DEPTH_WRITE, FOG, BLEND> px(
      p, _mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cx)), pl.ox);
  const __m128i step4 = _mm_add_epi32(px.step2, px.step2);
  const __m128 four = _mm_set1_ps(4.0f);
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), lane4 = _mm_set1_epi32(4);
  for (int i = 0; i < rows; i++) {
    const int y = y0 + i, x0 = spans[2 * i], x1 = spans[2 * i + 1];
    if (x0 >= x1) continue;
    const size_t row = size_t(s.height - 1 - y) * size_t(s.width);
    uint32_t *cp = s.color.data() + row;
    int32_t *dp = s.depth.data() + row;
    __m128i c = channelsAt(pl, x0, y);
    const __m128 orow = _mm_set1_ps(pl.o + pl.oy * float(y - pl.ay));
    __m128 fx = _mm_add_ps(_mm_set1_ps(float(x0 - pl.ax)), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
    __m128i left = _mm_set1_epi32(x1 - x0);  // pixels from this group's first to the span's end
    for (int x = x0; x < x1; x += 4, c = _mm_add_epi32(c, step4), fx = _mm_add_ps(fx, four),
             left = _mm_sub_epi32(left, lane4))
      px.template draw<true, false>(_mm_cmpgt_epi32(left, lanes), c, fx, orow, Group{cp + x, dp + x});
  }
}

// The SSE2 loops for depth compare FN, by (write, fog, blend).
template <int FN>
static RasterSpanFn pickSse2(bool write, bool fog, bool blend) {
  static const RasterSpanFn t[8] = {
      spanSse2<FN, false, false, false>, spanSse2<FN, false, false, true>,
      spanSse2<FN, false, true, false>,  spanSse2<FN, false, true, true>,
      spanSse2<FN, true, false, false>,  spanSse2<FN, true, false, true>,
      spanSse2<FN, true, true, false>,   spanSse2<FN, true, true, true>};
  return t[(write ? 4 : 0) + (fog ? 2 : 0) + (blend ? 1 : 0)];
}

RasterSpanFn rasterPickSpan(const RasterStates &st, RasterLoops loops, const char **name,
                            RasterSmallFn *small, RasterSmallRunFn *smallRun, RasterSmallLaneFn *smallLane) {
  const bool noBlend = st.blendRgbSrc == kRasterBlendOne && st.blendRgbDst == kRasterBlendZero;
  const bool alphaBlend =
      st.blendRgbSrc == kRasterBlendSrcAlpha && st.blendRgbDst == kRasterBlendOneMinusSrcAlpha;
  const bool vectorOk = loops != RasterLoops::plain && st.alphaSource == kRasterAlphaIterated &&
                        st.alphaTest == kRasterAlways && (noBlend || alphaBlend) &&
                        st.blendAlphaSrc == kRasterBlendOne && st.blendAlphaDst == kRasterBlendZero &&
                        (st.fogMode == kRasterFogOff || st.fogMode == kRasterFogTable);
  *small = nullptr;
  *smallRun = nullptr;
  *smallLane = nullptr;
  if (!vectorOk) {
    *name = "plain";
    return spanGeneric;
  }
  const bool depthOn = st.depthMode != kRasterDepthOff;
  const int fn = depthOn ? st.depthFunction : kRasterAlways;
  const bool write = depthOn && st.depthMask;
  const bool fog = st.fogMode == kRasterFogTable;
  if (loops == RasterLoops::avx2 || loops == RasterLoops::avx512) {
    const RasterAvx2Loops l = rasterPickAvx2(fn, write, fog, alphaBlend);
    *small = l.small;
    *smallRun = l.smallRun;
    *smallLane = l.smallLane;
    if (loops == RasterLoops::avx512) {
      // Small triangles keep the AVX2 small loop: its pieces of four fill
      // its lanes, which sixteen would not.
      *name = "avx512";
      return rasterPickAvx512(fn, write, fog, alphaBlend);
    }
    *name = "avx2";
    return l.span;
  }
  *name = "sse2";
  switch (fn) {
#define SKYVEX_PICK(FN) \
  case FN:              \
    return pickSse2<FN>(write, fog, alphaBlend);
    SKYVEX_PICK(kRasterNever)
    SKYVEX_PICK(kRasterLess)
    SKYVEX_PICK(kRasterEqual)
    SKYVEX_PICK(kRasterLessEqual)
    SKYVEX_PICK(kRasterGreater)
    SKYVEX_PICK(kRasterNotEqual)
    SKYVEX_PICK(kRasterGreaterEqual)
#undef SKYVEX_PICK
    default:
      return pickSse2<kRasterAlways>(write, fog, alphaBlend);
  }
}
