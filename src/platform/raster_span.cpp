// The span loops: for each pixel of a row, depth test and write, Gouraud
// colour, fog, blend. One plain loop handles every state combination; the
// vector loops are specialised at compile time for the combinations the
// program uses and must give exactly the pixels the plain loop gives.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "raster_span.h"

static bool depthPasses(int fn, int32_t d, int32_t old) {
  switch (fn) {
    case GR_CMP_NEVER: return false;
    case GR_CMP_LESS: return d < old;
    case GR_CMP_EQUAL: return d == old;
    case GR_CMP_LEQUAL: return d <= old;
    case GR_CMP_GREATER: return d > old;
    case GR_CMP_NOTEQUAL: return d != old;
    case GR_CMP_GEQUAL: return d >= old;
    default: return true;
  }
}

// A blend factor 0..255 for channel k (3 is alpha) of source s over
// destination d.
static int blendFactor(int code, int k, const int *s, const int *d) {
  switch (code) {
    case GR_BLEND_ZERO: return 0;
    case GR_BLEND_SRC_ALPHA: return s[3];
    case GR_BLEND_SRC_COLOR: return s[k];
    case GR_BLEND_DST_ALPHA: return d[3];
    case GR_BLEND_ONE: return 255;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA: return 255 - s[3];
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
  const bool depthOn = st.depthMode != GR_DEPTHBUFFER_DISABLE;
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
    if (st.alphaSource != GR_ALPHASOURCE_ITERATED_ALPHA) src[3] = 255;
    if (!depthPasses(st.alphaTest, src[3], 0)) continue;
    if (depthOn && st.depthMask) dp[x] = d;
    int f = 0;
    if (st.fogMode == GR_FOG_WITH_TABLE) f = int(p.fogWeights[rasterFogIndex(d)] & 0xFFFF);
    if (st.fogMode == GR_FOG_WITH_ITERATED_ALPHA) f = src[3];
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

// True when the triangle's alpha is 255 at every pixel: a constant alpha
// plane at 255 or above (clamped to 255). Blending such a triangle with
// src * alpha + dst * (1 - alpha) gives the source exactly: (255 s + 128)
// * 257 >> 16 is s for every s from 0 to 255, and its alpha is written as
// is; so the loops without the blend draw it the same.
static inline bool rasterOpaque(const RasterPlanes &pl) {
  return pl.cx[3] == 0 && pl.cy[3] == 0 && int32_t(pl.c[3]) >> 16 >= 255;
}

// The vector loops: for alpha from the vertices, no alpha test and either
// no blending or src * alpha + dst * (1 - alpha) with alpha written as is.
// DEPTH_FN is the depth compare (GR_CMP_ALWAYS with no write when depth
// buffering is off).
//
// Rows are walked in groups of four pixels from each span's first pixel.
// Pixels are 16-bit lanes B, G, R, A, two to a 128-bit register, so fog
// and blend are a few multiplies per pair. Lanes past the span's end are
// computed and written back unchanged; the surfaces' padding covers a
// group that runs past the last pixel.

// The channels of pixel (x, y), as RasterPlanes defines them.
static inline __m128i channelsAt(const RasterPlanes &pl, int x, int y) {
  const uint32_t dx = uint32_t(x - pl.ax), dy = uint32_t(y - pl.ay);
  return _mm_setr_epi32(int(pl.c[0] + pl.cy[0] * dy + pl.cx[0] * dx), int(pl.c[1] + pl.cy[1] * dy + pl.cx[1] * dx),
                        int(pl.c[2] + pl.cy[2] * dy + pl.cx[2] * dx), int(pl.c[3] + pl.cy[3] * dy + pl.cx[3] * dx));
}

// One row's pixels x0 <= x < x1, four at a time with SSE2.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
static inline void rowSse2(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl, int y, int x0,
                           int x1) {
  const __m128i step1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cx));
  const __m128i step2 = _mm_add_epi32(step1, step1);
  const __m128i step3 = _mm_add_epi32(step2, step1);
  const __m128i step4 = _mm_add_epi32(step2, step2);
  const __m128 ox = _mm_set1_ps(pl.ox);
  const __m128 four = _mm_set1_ps(4.0f);
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), lane4 = _mm_set1_epi32(4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i v255 = _mm_set1_epi16(255), v128 = _mm_set1_epi16(128);
  const __m128i depthBase = _mm_set1_epi32(0x7F800000);
  const __m128i fogBase = _mm_set1_epi32(0x40000000 >> kFogLutShift);
  const __m128i fogLast = _mm_set1_epi32(kFogLutSize - 1);
  const __m128i fogColor = _mm_set1_epi64x(int64_t(p.fogColor16));
  const __m128i rgbMask = _mm_set1_epi64x(0x0000FFFFFFFFFFFFll);
  const __m128i alphaOne = _mm_set1_epi64x(int64_t(uint64_t(255) << 48));
  const uint64_t *fogW = p.fogWeights;

  // (a * wa + b * wb) / 255 rounded, in 16-bit lanes; wa + wb = 255.
  auto mix = [&](__m128i a, __m128i wa, __m128i b, __m128i wb) {
    // (t + (t >> 8)) >> 8 as rasterDiv255 has it, which is (t * 257) >> 16.
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), v128);
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
  };

  const size_t row = size_t(s.height - 1 - y) * s.width;
  uint32_t *cp = s.color.data() + row;
  int32_t *dp = s.depth.data() + row;
  __m128i c = channelsAt(pl, x0, y);
  const __m128 orow = _mm_set1_ps(pl.o + pl.oy * float(y - pl.ay));
  __m128 fx = _mm_add_ps(_mm_set1_ps(float(x0 - pl.ax)), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
  __m128i left = _mm_set1_epi32(x1 - x0);  // pixels from this group's first to the span's end

  for (int x = x0; x < x1; x += 4, c = _mm_add_epi32(c, step4), fx = _mm_add_ps(fx, four),
           left = _mm_sub_epi32(left, lane4)) {
    __m128i m = _mm_cmpgt_epi32(left, lanes);
    __m128i bits = _mm_castps_si128(_mm_add_ps(orow, _mm_mul_ps(ox, fx)));
    bits = _mm_andnot_si128(_mm_srai_epi32(bits, 31), bits);
    const __m128i d = _mm_sub_epi32(depthBase, bits);

    __m128i oldDepth = zero;
    if (DEPTH_FN != GR_CMP_ALWAYS || DEPTH_WRITE)
      oldDepth = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dp + x));
    switch (DEPTH_FN) {
      case GR_CMP_NEVER: m = zero; break;
      case GR_CMP_LESS: m = _mm_and_si128(m, _mm_cmplt_epi32(d, oldDepth)); break;
      case GR_CMP_EQUAL: m = _mm_and_si128(m, _mm_cmpeq_epi32(d, oldDepth)); break;
      case GR_CMP_LEQUAL: m = _mm_andnot_si128(_mm_cmpgt_epi32(d, oldDepth), m); break;
      case GR_CMP_GREATER: m = _mm_and_si128(m, _mm_cmpgt_epi32(d, oldDepth)); break;
      case GR_CMP_NOTEQUAL: m = _mm_andnot_si128(_mm_cmpeq_epi32(d, oldDepth), m); break;
      case GR_CMP_GEQUAL: m = _mm_andnot_si128(_mm_cmplt_epi32(d, oldDepth), m); break;
      default: break;
    }
    if (_mm_movemask_epi8(m) == 0) continue;
    if (DEPTH_WRITE)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dp + x),
                       _mm_or_si128(_mm_and_si128(m, d), _mm_andnot_si128(m, oldDepth)));

    // Colour: 16.16 channels to 0..255 in 16-bit lanes, two pixels a register.
    __m128i s01 = _mm_packs_epi32(_mm_srai_epi32(c, 16), _mm_srai_epi32(_mm_add_epi32(c, step1), 16));
    __m128i s23 = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(c, step2), 16),
                                  _mm_srai_epi32(_mm_add_epi32(c, step3), 16));
    s01 = _mm_min_epi16(_mm_max_epi16(s01, zero), v255);
    s23 = _mm_min_epi16(_mm_max_epi16(s23, zero), v255);

    if (FOG) {
      // (d >> 15) - 32768 clamped to the table, in the low 16 bits of each
      // lane: the same index as rasterFogIndex.
      __m128i idx = _mm_subs_epu16(_mm_srli_epi32(d, kFogLutShift), fogBase);
      idx = _mm_min_epi16(idx, fogLast);
      const __m128i f01 = _mm_set_epi64x(int64_t(fogW[_mm_extract_epi16(idx, 2)]),
                                         int64_t(fogW[_mm_extract_epi16(idx, 0)]));
      const __m128i f23 = _mm_set_epi64x(int64_t(fogW[_mm_extract_epi16(idx, 6)]),
                                         int64_t(fogW[_mm_extract_epi16(idx, 4)]));
      s01 = mix(s01, _mm_sub_epi16(v255, f01), fogColor, f01);
      s23 = mix(s23, _mm_sub_epi16(v255, f23), fogColor, f23);
    }

    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cp + x));
    if (BLEND) {
      const __m128i d01 = _mm_unpacklo_epi8(dst, zero), d23 = _mm_unpackhi_epi8(dst, zero);
      __m128i a01 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s01, 0xFF), 0xFF);
      __m128i a23 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s23, 0xFF), 0xFF);
      a01 = _mm_or_si128(_mm_and_si128(a01, rgbMask), alphaOne);
      a23 = _mm_or_si128(_mm_and_si128(a23, rgbMask), alphaOne);
      s01 = mix(s01, a01, d01, _mm_sub_epi16(v255, a01));
      s23 = mix(s23, a23, d23, _mm_sub_epi16(v255, a23));
    }
    const __m128i out = _mm_packus_epi16(s01, s23);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(cp + x),
                     _mm_or_si128(_mm_and_si128(m, out), _mm_andnot_si128(m, dst)));
  }
}

template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
static void spanSse2(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl, int y0, int rows,
                     const int32_t *spans) {
  if (BLEND && rasterOpaque(pl)) return spanSse2<DEPTH_FN, DEPTH_WRITE, FOG, false>(p, s, pl, y0, rows, spans);
  for (int i = 0; i < rows; i++)
    if (spans[2 * i] < spans[2 * i + 1])
      rowSse2<DEPTH_FN, DEPTH_WRITE, FOG, BLEND>(p, s, pl, y0 + i, spans[2 * i], spans[2 * i + 1]);
}

// With AVX2: eight pixels to a register, the low 128 bits and the high
// 128 bits each four pixels as the SSE2 loop has them, so that every
// in-lane operation of the SSE2 loop carries over unchanged.
#define SKYVEX_AVX2 __attribute__((target("avx2")))

SKYVEX_AVX2 static inline __m256i load2(const void *lo, const void *hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i *>(lo))),
                                 _mm_loadu_si128(static_cast<const __m128i *>(hi)), 1);
}
SKYVEX_AVX2 static inline void store2(void *lo, void *hi, __m256i v) {
  _mm_storeu_si128(static_cast<__m128i *>(lo), _mm256_castsi256_si128(v));
  _mm_storeu_si128(static_cast<__m128i *>(hi), _mm256_extracti128_si256(v, 1));
}

// Eight pixels with AVX2: four at (cpa, dpa) in the low half, four at
// (cpb, dpb) in the high half, with their channels c (pixel 0 of each
// half; the others follow by the x step), x offsets fx and row oow.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
struct Avx2Pixels {
  __m256i step1, step2, step3, step4;
  __m256 ox;
  __m256i zero, v255, v128, v257, depthBase, fogBase, fogLast, fogColor, alphaSpread, alphaOne;
  const uint16_t *fogA;
  // For a run's fog: each of pixels 0, 1 (spread01) or 2, 3 (spread23) of
  // a half takes its byte offset into B, G, R of its four 16-bit lanes,
  // the second byte of each one further (pickBGR), A none (0x80: zero).
  __m256i spread01, spread23, pickBGR;
  // For fog amounts gathered one to a 32-bit lane: pixels 0, 1 (or 2, 3)
  // of each half, its amount into B, G, R, A none.
  __m256i gathered01, gathered23;

  SKYVEX_AVX2 Avx2Pixels(const RasterPipeline &p, const RasterPlanes &pl)
      : Avx2Pixels(p, _mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cx)), pl.ox) {}
  // From the channels' x steps and oow's.
  SKYVEX_AVX2 Avx2Pixels(const RasterPipeline &p, __m128i cx, float oowX) {
    step1 = _mm256_broadcastsi128_si256(cx);
    step2 = _mm256_add_epi32(step1, step1);
    step3 = _mm256_add_epi32(step2, step1);
    step4 = _mm256_add_epi32(step2, step2);
    ox = _mm256_set1_ps(oowX);
    zero = _mm256_setzero_si256();
    v255 = _mm256_set1_epi16(255);
    v128 = _mm256_set1_epi16(128);
    v257 = _mm256_set1_epi16(257);
    // Each pixel's alpha into its B, G, R lanes; its A lane left 0.
    alphaSpread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1, 6, 7, 6, 7, 6, 7, -1, -1,
                                   14, 15, 14, 15, 14, 15, -1, -1);
    depthBase = _mm256_set1_epi32(0x7F800000);
    fogBase = _mm256_set1_epi32(0x40000000 >> kFogLutShift);
    fogLast = _mm256_set1_epi32(kFogLutSize - 1);
    fogColor = _mm256_set1_epi64x(int64_t(p.fogColor16));
    alphaOne = _mm256_set1_epi64x(int64_t(uint64_t(255) << 48));
    fogA = p.fogAmounts;
    spread01 = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4,
                                4, 4);
    spread23 = _mm256_setr_epi8(8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12, 8, 8, 8, 8, 8, 8, 8, 8, 12, 12,
                                12, 12, 12, 12, 12, 12);
    gathered01 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 4, 5, 4, 5, 4, 5, -128, -128, 0, 1, 0, 1, 0, 1, -128,
                                  -128, 4, 5, 4, 5, 4, 5, -128, -128);
    gathered23 = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, -128, -128, 12, 13, 12, 13, 12, 13, -128, -128, 8, 9, 8, 9, 8, 9,
                                  -128, -128, 12, 13, 12, 13, 12, 13, -128, -128);
    pickBGR = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 0, 1, 0, 1, 0, 1, -128, -128, 0, 1, 0, 1, 0, 1, -128,
                               -128, 0, 1, 0, 1, 0, 1, -128, -128);
  }

  // (a * wa + b * wb) / 255 rounded, in 16-bit lanes; wa + wb = 255.
  SKYVEX_AVX2 __m256i mix(__m256i a, __m256i wa, __m256i b, __m256i wb) const {
    // (t + (t >> 8)) >> 8 as rasterDiv255 has it, which is (t * 257) >> 16.
    __m256i t = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb)), v128);
    return _mm256_mulhi_epu16(t, v257);
  }

  // Both halves' pixels in one run when CONTIG (cpb = cpa + 4).
  SKYVEX_AVX2 static inline __m256i load(const void *a, const void *b, bool contig) {
    return contig ? _mm256_loadu_si256(static_cast<const __m256i *>(a)) : load2(a, b);
  }
  SKYVEX_AVX2 static inline void store(void *a, void *b, __m256i v, bool contig) {
    if (contig)
      _mm256_storeu_si256(static_cast<__m256i *>(a), v);
    else
      store2(a, b, v);
  }

  // RUN: the eight pixels are neighbours in one row, from the low half's
  // first (the span loop's).
  template <bool EARLY_OUT = true, bool CONTIG = false, bool RUN = false>
  SKYVEX_AVX2 __attribute__((always_inline)) inline void draw(__m256i m, __m256i c, __m256 fx, __m256 orow,
                                                              uint32_t *cpa, uint32_t *cpb, int32_t *dpa,
                                                              int32_t *dpb) const {
    __m256i bits = _mm256_castps_si256(_mm256_add_ps(orow, _mm256_mul_ps(ox, fx)));
    bits = _mm256_max_epi32(bits, zero);
    const __m256i d = _mm256_sub_epi32(depthBase, bits);

    __m256i oldDepth = zero;
    if (DEPTH_FN != GR_CMP_ALWAYS || DEPTH_WRITE) oldDepth = load(dpa, dpb, CONTIG);
    switch (DEPTH_FN) {
      case GR_CMP_NEVER: m = zero; break;
      case GR_CMP_LESS: m = _mm256_and_si256(m, _mm256_cmpgt_epi32(oldDepth, d)); break;
      case GR_CMP_EQUAL: m = _mm256_and_si256(m, _mm256_cmpeq_epi32(d, oldDepth)); break;
      case GR_CMP_LEQUAL: m = _mm256_andnot_si256(_mm256_cmpgt_epi32(d, oldDepth), m); break;
      case GR_CMP_GREATER: m = _mm256_and_si256(m, _mm256_cmpgt_epi32(d, oldDepth)); break;
      case GR_CMP_NOTEQUAL: m = _mm256_andnot_si256(_mm256_cmpeq_epi32(d, oldDepth), m); break;
      case GR_CMP_GEQUAL: m = _mm256_andnot_si256(_mm256_cmpgt_epi32(oldDepth, d), m); break;
      default: break;
    }
    if (EARLY_OUT && _mm256_movemask_epi8(m) == 0) return;
    if (DEPTH_WRITE) store(dpa, dpb, _mm256_blendv_epi8(oldDepth, d, m), CONTIG);

    // The unsigned pack takes a channel below 0 to 0 and the unsigned
    // minimum one above 255 to 255: the clamp in two steps.
    __m256i s01 = _mm256_packus_epi32(_mm256_srai_epi32(c, 16), _mm256_srai_epi32(_mm256_add_epi32(c, step1), 16));
    __m256i s23 = _mm256_packus_epi32(_mm256_srai_epi32(_mm256_add_epi32(c, step2), 16),
                                      _mm256_srai_epi32(_mm256_add_epi32(c, step3), 16));
    s01 = _mm256_min_epu16(s01, v255);
    s23 = _mm256_min_epu16(s23, v255);

    if (FOG) {
      __m256i idx = _mm256_subs_epu16(_mm256_srli_epi32(d, kFogLutShift), fogBase);
      idx = _mm256_min_epi16(idx, fogLast);
      // Only the low 16 bits are the index (as in the SSE2 loop; the high
      // ones are 0). Pixels 0, 1 of both halves, then pixels 2, 3: the
      // order of s01, s23.
      __m256i f01, f23;
      const int i0 = _mm256_cvtsi256_si32(idx), i7 = _mm256_extract_epi32(idx, 7);
      if (RUN && i7 - i0 < 8 && i0 - i7 < 8) {
        // Eight neighbouring pixels of a row: oow, and with it the index,
        // runs one way along them, so all eight lie between the first's
        // and the last's. Within eight entries of each other they are
        // taken from eight amounts loaded at once, each pixel's picked by
        // its byte offset into them (the gathers are slow on some
        // processors).
        const int base = i0 < i7 ? i0 : i7;
        const __m256i amounts =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(fogA + base)));
        const __m256i at = _mm256_slli_epi32(_mm256_sub_epi32(idx, _mm256_set1_epi32(base)), 1);
        f01 = _mm256_shuffle_epi8(amounts, _mm256_add_epi8(_mm256_shuffle_epi8(at, spread01), pickBGR));
        f23 = _mm256_shuffle_epi8(amounts, _mm256_add_epi8(_mm256_shuffle_epi8(at, spread23), pickBGR));
      } else {
        // The eight amounts at once (each lane's low 16 bits; the high
        // ones are the next entry's), spread into the pixels' B, G, R.
        const __m256i amounts = _mm256_i32gather_epi32(reinterpret_cast<const int *>(fogA), idx, 2);
        f01 = _mm256_shuffle_epi8(amounts, gathered01);
        f23 = _mm256_shuffle_epi8(amounts, gathered23);
      }
      s01 = mix(s01, _mm256_sub_epi16(v255, f01), fogColor, f01);
      s23 = mix(s23, _mm256_sub_epi16(v255, f23), fogColor, f23);
    }

    const __m256i dst = load(cpa, cpb, CONTIG);
    if (BLEND) {
      const __m256i d01 = _mm256_unpacklo_epi8(dst, zero), d23 = _mm256_unpackhi_epi8(dst, zero);
      const __m256i a01 = _mm256_or_si256(_mm256_shuffle_epi8(s01, alphaSpread), alphaOne);
      const __m256i a23 = _mm256_or_si256(_mm256_shuffle_epi8(s23, alphaSpread), alphaOne);
      s01 = mix(s01, a01, d01, _mm256_sub_epi16(v255, a01));
      s23 = mix(s23, a23, d23, _mm256_sub_epi16(v255, a23));
    }
    store(cpa, cpb, _mm256_blendv_epi8(dst, _mm256_packus_epi16(s01, s23), m), CONTIG);
  }
};

// With AVX2, a row at a time, eight pixels a step from the span's first
// pixel: four in the low half of each register, the next four in the
// high half, so that a step's pixels lie together in memory. (Two rows at
// a time, four pixels each, fill the lanes a little better on short rows
// but cost more in the row pairs' set-up, split loads and stores, and the
// longer row's rest; the program's ground is many short rows.) Lanes past
// the span's end are computed and written back unchanged: they lie in
// the row's next pixels or in the surfaces' padding.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
SKYVEX_AVX2 static void spanAvx2(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl, int y0,
                                 int rows, const int32_t *spans) {
  // An opaque triangle (alpha 255 at every pixel: the whole ground) blends
  // to its own colour and alpha exactly, so it takes the loop without the
  // blend.
  if (BLEND && rasterOpaque(pl)) return spanAvx2<DEPTH_FN, DEPTH_WRITE, FOG, false>(p, s, pl, y0, rows, spans);
  const Avx2Pixels<DEPTH_FN, DEPTH_WRITE, FOG, BLEND> px(p, pl);
  const __m256 eight = _mm256_set1_ps(8.0f);
  const __m256 lanesF = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), lane8 = _mm256_set1_epi32(8);
  const __m256i step8 = _mm256_add_epi32(px.step4, px.step4);
  // Channels of column ax in row y0, in both halves, the high half four
  // columns on; a row up adds cy (all sums modulo 2^32, as channelsAt).
  const __m256i cy = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cy)));
  const __m256i c0 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.c)));
  const __m256i dy0 = _mm256_set1_epi32(y0 - pl.ay);
  __m256i crow = _mm256_add_epi32(_mm256_add_epi32(c0, _mm256_mullo_epi32(cy, dy0)),
                                  _mm256_inserti128_si256(_mm256_setzero_si256(), _mm256_castsi256_si128(px.step4), 1));
  const size_t width = size_t(s.width);
  size_t at = size_t(s.height - 1 - y0) * width;  // the row's first pixel; a row up is a row back
  for (int i = 0; i < rows; i++, crow = _mm256_add_epi32(crow, cy), at -= width) {
    const int x0 = spans[2 * i], x1 = spans[2 * i + 1];
    if (x0 >= x1) continue;
    uint32_t *cp = s.color.data() + at + x0;
    int32_t *dp = s.depth.data() + at + x0;
    __m256i c = _mm256_add_epi32(crow, _mm256_mullo_epi32(px.step1, _mm256_set1_epi32(x0 - pl.ax)));
    const __m256 orow = _mm256_set1_ps(pl.o + pl.oy * float(y0 + i - pl.ay));
    __m256 fx = _mm256_add_ps(_mm256_set1_ps(float(x0 - pl.ax)), lanesF);
    __m256i left = _mm256_set1_epi32(x1 - x0);
    for (int x = x0; x < x1; x += 8, c = _mm256_add_epi32(c, step8), fx = _mm256_add_ps(fx, eight),
             left = _mm256_sub_epi32(left, lane8), cp += 8, dp += 8)
      px.template draw<true, true, true>(_mm256_cmpgt_epi32(left, lanes), c, fx, orow, cp, cp + 4, dp, dp + 4);
  }
}

// Small triangles with AVX2, from a box of up to 16 x 16 pixels: first
// the edge functions at every pixel of the box, which give each row's
// covered run (a triangle meets a row in one run); the runs are cut into
// pieces of up to four pixels from their first, and the pieces drawn two
// at a time, one in each half of the registers (as the span loop draws
// two rows), their other lanes masked. So the lanes drawn are mostly
// covered pixels, where rows of eight from the box's first column were
// mostly outside the triangle.
//
// The two pieces of a draw never overlap, and neither's masked lanes
// (written back unchanged) meet the other's pixels: pieces of one row lie
// four apart, and a piece's lanes past the picture's right edge reach
// the first three pixels of the row below, which a box 16 wide cannot
// share with a piece near the right edge when the picture is at least
// kRasterSmallMinWidth wide. A lone last piece pairs with four pixels of
// the surfaces' padding, masked off.
// The pieces of a run of 1 to 16 pixels from its first, as piecesAvx2
// encodes them (column << 8 | pixels << 16), the row and first column
// still to be added.
struct RunPieces {
  __m128i words[kRasterSmallCols + 1];
  RunPieces() {
    for (int w = 0; w <= kRasterSmallCols; w++) {
      int32_t v[4];
      for (int i = 0; i < 4; i++) v[i] = (4 * i) << 8 | std::clamp(w - 4 * i, 0, 4) << 16;
      words[w] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(v));
    }
  }
};
static const RunPieces kRunPieces;

// The pieces of a box row whose covered columns are the bits of `in` (a
// triangle meets a row in one run): their words as piecesBody encodes
// them for row 0, each piece's first pixel from the row's first, and how
// many there are. A row without a run has width 0 and so no pieces; the
// bit past the box keeps the count of zeros defined.
struct RowRun {
  __m128i words, offsets;
  int count;
};
static inline RowRun rowRun(unsigned in) {
  const int first = __builtin_ctz(in | 1u << kRasterSmallCols), width = __builtin_popcount(in);
  return {_mm_add_epi32(_mm_set1_epi32(first << 8), kRunPieces.words[width]),
          _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 4, 8, 12)), (width + 3) >> 2};
}

// For a box at most eight wide, every row's pieces by its eight-bit mask,
// looked up instead of counted.
struct RowPieces {
  __m128i words[256], offsets[256];
  uint8_t count[256];
  RowPieces() {
    for (unsigned in = 0; in < 256; in++) {
      const RowRun run = rowRun(in);
      words[in] = run.words;
      offsets[in] = run.offsets;
      count[in] = uint8_t(run.count);
    }
  }
};
static const RowPieces kRowPieces;

// One small triangle as the small loop takes it: its box, the edge
// functions at the box's first pixel and their steps, and its planes,
// whose anchor lies (fx0, fy0) pixels before the box's first pixel.
struct SmallTriangle {
  int x0, y0, cols, rows;
  int32_t at[3], dx[3], dy[3];
  __m128i c, cx, cy;  // channels at the anchor, as RasterPlanes has them
  float o, ox, oy;
  int fx0, fy0;
};

template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
SKYVEX_AVX2 __attribute__((always_inline)) static inline void piecesBody(const RasterPipeline &p,
                                                                         RasterSurface &s,
                                                                         const SmallTriangle &e) {
  const int x0 = e.x0, y0 = e.y0, cols = e.cols, rows = e.rows;
  // Each piece as row | column << 8 | pixels << 16, offsets from (x0, y0).
  // (A row's four candidates are stored at once; the slack takes the
  // unused ones of the last rows.)
  // With each piece its first pixel's index from the box's first.
  int32_t pieces[kRasterSmallRows * kRasterSmallCols / 4 + 4], at[kRasterSmallRows * kRasterSmallCols / 4 + 4];
  int n = 0;
  const int w = s.width;
  {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const unsigned inBox = (1u << cols) - 1;
    __m256i e0 = _mm256_add_epi32(_mm256_set1_epi32(e.at[0]), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(e.dx[0])));
    __m256i e1 = _mm256_add_epi32(_mm256_set1_epi32(e.at[1]), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(e.dx[1])));
    __m256i e2 = _mm256_add_epi32(_mm256_set1_epi32(e.at[2]), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(e.dx[2])));
    const __m256i ey0 = _mm256_set1_epi32(e.dy[0]), ey1 = _mm256_set1_epi32(e.dy[1]), ey2 = _mm256_set1_epi32(e.dy[2]);
    // Row r's pieces are row 0's with r added to each word and r rows'
    // pixels taken from each offset.
    __m128i rowWord = _mm_setzero_si128(), rowAt = _mm_setzero_si128();
    const __m128i nextWord = _mm_set1_epi32(1), nextAt = _mm_set1_epi32(-w);
    // A pixel is in when all three functions are >= 0: when their OR has
    // no sign bit.
    if (cols <= 8) {
      // A row's covered columns are a mask of at most eight bits, and the
      // tables give its pieces at once.
      for (int r = 0; r < rows; r++, e0 = _mm256_add_epi32(e0, ey0), e1 = _mm256_add_epi32(e1, ey1),
               e2 = _mm256_add_epi32(e2, ey2), rowWord = _mm_add_epi32(rowWord, nextWord),
               rowAt = _mm_add_epi32(rowAt, nextAt)) {
        const unsigned out =
            unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(_mm256_or_si256(e0, e1), e2))));
        const unsigned in = ~out & inBox;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pieces + n), _mm_add_epi32(rowWord, kRowPieces.words[in]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at + n), _mm_add_epi32(rowAt, kRowPieces.offsets[in]));
        n += kRowPieces.count[in];
      }
    } else {
      // Columns 8 to 15: the same functions eight columns on.
      const __m256i h0 = _mm256_set1_epi32(8 * e.dx[0]), h1 = _mm256_set1_epi32(8 * e.dx[1]),
                    h2 = _mm256_set1_epi32(8 * e.dx[2]);
      for (int r = 0; r < rows; r++, e0 = _mm256_add_epi32(e0, ey0), e1 = _mm256_add_epi32(e1, ey1),
               e2 = _mm256_add_epi32(e2, ey2), rowWord = _mm_add_epi32(rowWord, nextWord),
               rowAt = _mm_add_epi32(rowAt, nextAt)) {
        const unsigned out =
            unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(_mm256_or_si256(e0, e1), e2)))) |
            unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(
                _mm256_or_si256(_mm256_add_epi32(e0, h0), _mm256_add_epi32(e1, h1)), _mm256_add_epi32(e2, h2)))))
                << 8;
        const RowRun run = rowRun(~out & inBox);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pieces + n), _mm_add_epi32(rowWord, run.words));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at + n), _mm_add_epi32(rowAt, run.offsets));
        n += run.count;
      }
    }
  }
  if (n == 0) return;
  const long first = long(s.height - 1 - y0) * w + x0, padding = long(s.height) * w;
  pieces[n] = 0;  // a lone last piece's partner: no pixels, in the padding
  at[n] = int32_t(padding - first);

  const Avx2Pixels<DEPTH_FN, DEPTH_WRITE, FOG, BLEND> px(p, e.cx, e.ox);
  // Channels, oow row and x offset of each piece's first pixel from its
  // row and column offsets, as RasterPlanes defines them (sums modulo 2^32;
  // whole numbers in float, exact).
  const __m128i cFirst = _mm_add_epi32(_mm_add_epi32(e.c, _mm_mullo_epi32(e.cy, _mm_set1_epi32(e.fy0))),
                                       _mm_mullo_epi32(e.cx, _mm_set1_epi32(e.fx0)));
  const __m256i c0 = _mm256_broadcastsi128_si256(cFirst);
  const __m256i cy = _mm256_broadcastsi128_si256(e.cy);
  const __m256i lane4 = _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3);
  const __m256i fx0 = _mm256_add_epi32(_mm256_set1_epi32(e.fx0), lane4), fy0 = _mm256_set1_epi32(e.fy0);
  const __m256 o = _mm256_set1_ps(e.o), oy = _mm256_set1_ps(e.oy);
  const __m256i byteMask = _mm256_set1_epi32(255);
  uint32_t *color = s.color.data() + first;
  int32_t *depth = s.depth.data() + first;
  for (int k = 0; k < n; k += 2) {
    // Each piece read on its own: a pair may come from two rows' stores,
    // which a single read could not take straight from the stores.
    const __m256i q = _mm256_setr_m128i(_mm_set1_epi32(pieces[k]), _mm_set1_epi32(pieces[k + 1]));
    const __m256i row = _mm256_and_si256(q, byteMask), col = _mm256_and_si256(_mm256_srli_epi32(q, 8), byteMask);
    const __m256i m = _mm256_cmpgt_epi32(_mm256_srli_epi32(q, 16), lane4);
    const __m256i c = _mm256_add_epi32(_mm256_add_epi32(c0, _mm256_mullo_epi32(cy, row)),
                                       _mm256_mullo_epi32(px.step1, col));
    const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(fx0, col));
    const __m256 orow = _mm256_add_ps(o, _mm256_mul_ps(oy, _mm256_cvtepi32_ps(_mm256_add_epi32(fy0, row))));
    const long a = at[k], b = at[k + 1];
    px.template draw<false, false>(m, c, fx, orow, color + a, color + b, depth + a, depth + b);
  }
}

// The small loop for one triangle handed over on its own.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
SKYVEX_AVX2 static void piecesAvx2(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl,
                                   const RasterEdges &e, int x0, int y0, int cols, int rows) {
  SmallTriangle t;
  t.x0 = x0, t.y0 = y0, t.cols = cols, t.rows = rows;
  for (int i = 0; i < 3; i++) t.at[i] = e.at[i], t.dx[i] = e.dx[i], t.dy[i] = e.dy[i];
  t.c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.c));
  t.cx = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cx));
  t.cy = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cy));
  t.o = pl.o, t.ox = pl.ox, t.oy = pl.oy;
  t.fx0 = x0 - pl.ax, t.fy0 = y0 - pl.ay;
  piecesBody<DEPTH_FN, DEPTH_WRITE, FOG, BLEND>(p, s, t);
}

// The small loop for triangles from..to-1 of a batch: each read straight
// from the batch's lanes, the planes anchored at the box's first pixel.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
SKYVEX_AVX2 static void piecesRunAvx2(const RasterPipeline &p, RasterSurface &s, const RasterSmallBatch &b,
                                      int from, int to) {
  for (int k = from; k < to; k++) {
    SmallTriangle t;
    t.x0 = b.xlo[k], t.y0 = b.ylo[k], t.cols = b.cols[k], t.rows = b.rows[k];
    for (int i = 0; i < 3; i++) t.at[i] = b.at[i][k], t.dx[i] = b.dx[i][k], t.dy[i] = b.dy[i][k];
    t.c = _mm_load_si128(reinterpret_cast<const __m128i *>(b.c[k]));
    t.cx = _mm_load_si128(reinterpret_cast<const __m128i *>(b.cx[k]));
    t.cy = _mm_load_si128(reinterpret_cast<const __m128i *>(b.cy[k]));
    t.o = b.o[k], t.ox = b.ox[k], t.oy = b.oy[k];
    t.fx0 = 0, t.fy0 = 0;
    piecesBody<DEPTH_FN, DEPTH_WRITE, FOG, BLEND>(p, s, t);
  }
}

// The small loop for triangle k of a batch set up for the whole picture,
// only its pixels inside the clip: its box cut to the clip, the edge
// functions moved to the cut box's first pixel (exact integers), the
// planes still anchored at the whole box's first pixel.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
SKYVEX_AVX2 static void piecesLaneAvx2(const RasterPipeline &p, RasterSurface &s, const RasterSmallBatch &b, int k,
                                       const RasterClip &clip) {
  const int xlo = b.xlo[k], ylo = b.ylo[k];
  const int x0 = std::max(xlo, clip.x0), x1 = std::min(xlo + b.cols[k], clip.x1);
  const int y0 = std::max(ylo, clip.y0), y1 = std::min(ylo + b.rows[k], clip.y1);
  if (x0 >= x1 || y0 >= y1) return;
  SmallTriangle t;
  t.x0 = x0 - clip.sx, t.y0 = y0 - clip.sy, t.cols = x1 - x0, t.rows = y1 - y0;
  t.fx0 = x0 - xlo, t.fy0 = y0 - ylo;
  for (int i = 0; i < 3; i++) {
    t.dx[i] = b.dx[i][k], t.dy[i] = b.dy[i][k];
    t.at[i] = b.at[i][k] + t.dx[i] * t.fx0 + t.dy[i] * t.fy0;
  }
  t.c = _mm_load_si128(reinterpret_cast<const __m128i *>(b.c[k]));
  t.cx = _mm_load_si128(reinterpret_cast<const __m128i *>(b.cx[k]));
  t.cy = _mm_load_si128(reinterpret_cast<const __m128i *>(b.cy[k]));
  t.o = b.o[k], t.ox = b.ox[k], t.oy = b.oy[k];
  piecesBody<DEPTH_FN, DEPTH_WRITE, FOG, BLEND>(p, s, t);
}

// The small-triangle loops for depth compare FN, by (write, fog, blend):
// the one for a triangle on its own, and *run and *lane, the ones for a
// batch.
template <int FN>
static RasterSmallFn pickSmall(bool write, bool fog, bool blend, RasterSmallRunFn *run, RasterSmallLaneFn *lane) {
  static const RasterSmallFn t[8] = {
      piecesAvx2<FN, false, false, false>, piecesAvx2<FN, false, false, true>,
      piecesAvx2<FN, false, true, false>,  piecesAvx2<FN, false, true, true>,
      piecesAvx2<FN, true, false, false>,  piecesAvx2<FN, true, false, true>,
      piecesAvx2<FN, true, true, false>,   piecesAvx2<FN, true, true, true>};
  static const RasterSmallRunFn r[8] = {
      piecesRunAvx2<FN, false, false, false>, piecesRunAvx2<FN, false, false, true>,
      piecesRunAvx2<FN, false, true, false>,  piecesRunAvx2<FN, false, true, true>,
      piecesRunAvx2<FN, true, false, false>,  piecesRunAvx2<FN, true, false, true>,
      piecesRunAvx2<FN, true, true, false>,   piecesRunAvx2<FN, true, true, true>};
  static const RasterSmallLaneFn l[8] = {
      piecesLaneAvx2<FN, false, false, false>, piecesLaneAvx2<FN, false, false, true>,
      piecesLaneAvx2<FN, false, true, false>,  piecesLaneAvx2<FN, false, true, true>,
      piecesLaneAvx2<FN, true, false, false>,  piecesLaneAvx2<FN, true, false, true>,
      piecesLaneAvx2<FN, true, true, false>,   piecesLaneAvx2<FN, true, true, true>};
  const int i = (write ? 4 : 0) + (fog ? 2 : 0) + (blend ? 1 : 0);
  *run = r[i];
  *lane = l[i];
  return t[i];
}

// The loops for depth compare FN, by (write, fog, blend).
template <int FN>
static RasterSpanFn pickVector(bool avx2, bool write, bool fog, bool blend) {
  static const RasterSpanFn sse2[8] = {
      spanSse2<FN, false, false, false>, spanSse2<FN, false, false, true>,
      spanSse2<FN, false, true, false>,  spanSse2<FN, false, true, true>,
      spanSse2<FN, true, false, false>,  spanSse2<FN, true, false, true>,
      spanSse2<FN, true, true, false>,   spanSse2<FN, true, true, true>};
  static const RasterSpanFn wide[8] = {
      spanAvx2<FN, false, false, false>, spanAvx2<FN, false, false, true>,
      spanAvx2<FN, false, true, false>,  spanAvx2<FN, false, true, true>,
      spanAvx2<FN, true, false, false>,  spanAvx2<FN, true, false, true>,
      spanAvx2<FN, true, true, false>,   spanAvx2<FN, true, true, true>};
  return (avx2 ? wide : sse2)[(write ? 4 : 0) + (fog ? 2 : 0) + (blend ? 1 : 0)];
}

RasterSpanFn rasterPickSpan(const RasterStates &st, RasterLoops loops, const char **name,
                            RasterSmallFn *small, RasterSmallRunFn *smallRun, RasterSmallLaneFn *smallLane) {
  const bool noBlend = st.blendRgbSrc == GR_BLEND_ONE && st.blendRgbDst == GR_BLEND_ZERO;
  const bool alphaBlend =
      st.blendRgbSrc == GR_BLEND_SRC_ALPHA && st.blendRgbDst == GR_BLEND_ONE_MINUS_SRC_ALPHA;
  const bool vectorOk = loops != RasterLoops::plain && st.alphaSource == GR_ALPHASOURCE_ITERATED_ALPHA &&
                        st.alphaTest == GR_CMP_ALWAYS && (noBlend || alphaBlend) &&
                        st.blendAlphaSrc == GR_BLEND_ONE && st.blendAlphaDst == GR_BLEND_ZERO &&
                        (st.fogMode == GR_FOG_DISABLE || st.fogMode == GR_FOG_WITH_TABLE);
  *small = nullptr;
  *smallRun = nullptr;
  *smallLane = nullptr;
  if (!vectorOk) {
    *name = "plain";
    return spanGeneric;
  }
  const bool depthOn = st.depthMode != GR_DEPTHBUFFER_DISABLE;
  const int fn = depthOn ? st.depthFunction : GR_CMP_ALWAYS;
  const bool write = depthOn && st.depthMask;
  const bool fog = st.fogMode == GR_FOG_WITH_TABLE;
  const bool avx2 = loops == RasterLoops::best && __builtin_cpu_supports("avx2");
  *name = avx2 ? "avx2" : "sse2";
  switch (fn) {
#define SKYVEX_PICK(FN)                                                 \
  case FN:                                                              \
    if (avx2) *small = pickSmall<FN>(write, fog, alphaBlend, smallRun, smallLane); \
    return pickVector<FN>(avx2, write, fog, alphaBlend);
    SKYVEX_PICK(GR_CMP_NEVER)
    SKYVEX_PICK(GR_CMP_LESS)
    SKYVEX_PICK(GR_CMP_EQUAL)
    SKYVEX_PICK(GR_CMP_LEQUAL)
    SKYVEX_PICK(GR_CMP_GREATER)
    SKYVEX_PICK(GR_CMP_NOTEQUAL)
    SKYVEX_PICK(GR_CMP_GEQUAL)
#undef SKYVEX_PICK
    default:
      if (avx2) *small = pickSmall<GR_CMP_ALWAYS>(write, fog, alphaBlend, smallRun, smallLane);
      return pickVector<GR_CMP_ALWAYS>(avx2, write, fog, alphaBlend);
  }
}
