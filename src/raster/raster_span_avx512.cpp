// The AVX-512 span loop, compiled for AVX-512 (F and BW, without fused
// multiply-add, as everywhere): sixteen neighbouring pixels a step. It
// runs only where rasterMachineLoops chose AVX-512; small triangles take
// the AVX2 small loop there.
#include <immintrin.h>

#include "raster/raster_avx512.h"
#include "raster/raster_pixels.h"

namespace {

// Sixteen pixels to a register: each of its four 128-bit quarters four
// pixels as the SSE2 loop has them, so that every in-lane operation of the
// SSE2 loop carries over unchanged. Which lanes are drawn is a mask
// register.
struct Vec512 {
  using I = __m512i;
  using F = __m512;
  using Lanes = __mmask16;  // a bit a lane drawn
  static I zero() { return _mm512_setzero_si512(); }
  static Lanes noLanes() { return 0; }
  static I set32(int v) { return _mm512_set1_epi32(v); }
  static I set16(short v) { return _mm512_set1_epi16(v); }
  static I set64(int64_t v) { return _mm512_set1_epi64(v); }
  static F set1f(float v) { return _mm512_set1_ps(v); }
  static I broadcast(__m128i v) { return _mm512_broadcast_i32x4(v); }
  static I add32(I a, I b) { return _mm512_add_epi32(a, b); }
  static I sub32(I a, I b) { return _mm512_sub_epi32(a, b); }
  static Lanes gt32(I a, I b) { return _mm512_cmpgt_epi32_mask(a, b); }
  static Lanes eq32(I a, I b) { return _mm512_cmpeq_epi32_mask(a, b); }
  static Lanes and_(Lanes a, Lanes b) { return Lanes(a & b); }
  static Lanes andnot(Lanes a, Lanes b) { return Lanes(~a & b); }
  static I or_(I a, I b) { return _mm512_or_si512(a, b); }
  static bool none(Lanes m) { return m == 0; }
  static I select(Lanes m, I a, I b) { return _mm512_mask_blend_epi32(m, b, a); }
  static I srai32(I a, int n) { return _mm512_srai_epi32(a, unsigned(n)); }
  static I srli32(I a, int n) { return _mm512_srli_epi32(a, unsigned(n)); }
  static I noNegative(I a) { return _mm512_max_epi32(a, _mm512_setzero_si512()); }
  static F addf(F a, F b) { return _mm512_add_ps(a, b); }
  static F mulf(F a, F b) { return _mm512_mul_ps(a, b); }
  static I bits(F a) { return _mm512_castps_si512(a); }
  // The unsigned pack takes a channel below 0 to 0 and the unsigned
  // minimum one above 255 to 255: the clamp in two steps.
  static I channels255(I a, I b) { return _mm512_min_epu16(_mm512_packus_epi32(a, b), _mm512_set1_epi16(255)); }
  static I add16(I a, I b) { return _mm512_add_epi16(a, b); }
  static I sub16(I a, I b) { return _mm512_sub_epi16(a, b); }
  static I mullo16(I a, I b) { return _mm512_mullo_epi16(a, b); }
  static I mulhi16(I a, I b) { return _mm512_mulhi_epu16(a, b); }
  static I subsu16(I a, I b) { return _mm512_subs_epu16(a, b); }
  static I min16(I a, I b) { return _mm512_min_epi16(a, b); }
  static I unpacklo8(I a, I b) { return _mm512_unpacklo_epi8(a, b); }
  static I unpackhi8(I a, I b) { return _mm512_unpackhi_epi8(a, b); }
  static I packus16(I a, I b) { return _mm512_packus_epi16(a, b); }
  // The same byte pattern in each quarter.
  static I quarters(__m128i v) { return _mm512_broadcast_i32x4(v); }
  // Each pixel's alpha into its B, G, R lanes; its A lane 0.
  static I alphaInBGR(I s) {
    return _mm512_shuffle_epi8(s, quarters(_mm_setr_epi8(6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1)));
  }

  // The fog amounts of sixteen pixels from their table positions, as the
  // AVX2 loop has them: gathered (32 bits a lane, of which the low 16 are
  // the amount) and spread into each pixel's B, G, R by a byte shuffle;
  // or, for sixteen neighbours in a row whose positions lie within eight
  // entries of each other, picked from eight amounts loaded at once.
  struct FogTables {
    const uint16_t *amounts;
    I spread01, spread23, pickBGR, gathered01, gathered23;
    explicit FogTables(const RasterPipeline &p) : amounts(p.fogAmounts) {
      spread01 = quarters(_mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4));
      spread23 = quarters(_mm_setr_epi8(8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12));
      pickBGR = quarters(_mm_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 0, 1, 0, 1, 0, 1, -128, -128));
      gathered01 = quarters(_mm_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 4, 5, 4, 5, 4, 5, -128, -128));
      gathered23 = quarters(_mm_setr_epi8(8, 9, 8, 9, 8, 9, -128, -128, 12, 13, 12, 13, 12, 13, -128, -128));
    }
    // Pixels 0, 1 of each quarter into f01, pixels 2, 3 into f23: the
    // order of s01 and s23. Only the low 16 bits of idx's lanes are the
    // index (the high ones are 0).
    template <bool RUN>
    void pick(I idx, I *f01, I *f23) const {
      const int i0 = _mm_cvtsi128_si32(_mm512_castsi512_si128(idx));
      const int i15 = _mm_extract_epi32(_mm512_extracti32x4_epi32(idx, 3), 3);
      if (RUN && i15 - i0 < 8 && i0 - i15 < 8) {
        // Along a row oow, and with it the index, runs one way, so all
        // sixteen lie between the first's and the last's.
        const int base = i0 < i15 ? i0 : i15;
        const I eight = quarters(_mm_loadu_si128(reinterpret_cast<const __m128i *>(amounts + base)));
        const I at = _mm512_slli_epi32(_mm512_sub_epi32(idx, _mm512_set1_epi32(base)), 1);
        *f01 = _mm512_shuffle_epi8(eight, _mm512_add_epi8(_mm512_shuffle_epi8(at, spread01), pickBGR));
        *f23 = _mm512_shuffle_epi8(eight, _mm512_add_epi8(_mm512_shuffle_epi8(at, spread23), pickBGR));
      } else {
        const I gathered = _mm512_i32gather_epi32(idx, reinterpret_cast<const int *>(amounts), 2);
        *f01 = _mm512_shuffle_epi8(gathered, gathered01);
        *f23 = _mm512_shuffle_epi8(gathered, gathered23);
      }
    }
  };
};

// The sixteen pixels of a step in one row from cp, dp.
struct Run {
  uint32_t *cp;
  int32_t *dp;
  __m512i loadColor() const { return _mm512_loadu_si512(cp); }
  __m512i loadDepth() const { return _mm512_loadu_si512(dp); }
  void storeColor(__m512i v) const { _mm512_storeu_si512(cp, v); }
  void storeDepth(__m512i v) const { _mm512_storeu_si512(dp, v); }
};

// A row at a time, sixteen pixels a step from the span's first pixel, four
// in each quarter of the registers, so that a step's pixels lie together
// in memory. Lanes past the span's end are computed and written back
// unchanged: they lie in the row's next pixels or in the surfaces'
// padding.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
void spanAvx512(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl, int y0, int rows,
                const int32_t *spans) {
  // An opaque triangle (alpha 255 at every pixel: the whole ground) blends
  // to its own colour and alpha exactly, so it takes the loop without the
  // blend.
  if (BLEND && rasterOpaque(pl)) return spanAvx512<DEPTH_FN, DEPTH_WRITE, FOG, false>(p, s, pl, y0, rows, spans);
  const RasterPixels<Vec512, DEPTH_FN, DEPTH_WRITE, FOG, BLEND> px(
      p, _mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cx)), pl.ox);
  const __m512 sixteen = _mm512_set1_ps(16.0f);
  const __m512 lanesF = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i lane16 = _mm512_set1_epi32(16);
  const __m512i step4 = _mm512_add_epi32(px.step2, px.step2), step8 = _mm512_add_epi32(step4, step4);
  const __m512i step16 = _mm512_add_epi32(step8, step8);
  // Channels of column ax in row y0, in each quarter, quarter q 4q columns
  // on; a row up adds cy (all sums modulo 2^32, as RasterPlanes has them).
  const __m512i cy = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cy)));
  const __m512i c0 = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.c)));
  const __m512i quarter = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  const __m512i dy0 = _mm512_set1_epi32(y0 - pl.ay);
  __m512i crow = _mm512_add_epi32(_mm512_add_epi32(c0, _mm512_mullo_epi32(cy, dy0)), _mm512_mullo_epi32(step4, quarter));
  const size_t width = size_t(s.width);
  size_t at = size_t(s.height - 1 - y0) * width;  // the row's first pixel; a row up is a row back
  for (int i = 0; i < rows; i++, crow = _mm512_add_epi32(crow, cy), at -= width) {
    const int x0 = spans[2 * i], x1 = spans[2 * i + 1];
    if (x0 >= x1) continue;
    uint32_t *cp = s.color.data() + at + x0;
    int32_t *dp = s.depth.data() + at + x0;
    __m512i c = _mm512_add_epi32(crow, _mm512_mullo_epi32(px.step1, _mm512_set1_epi32(x0 - pl.ax)));
    const __m512 orow = _mm512_set1_ps(pl.o + pl.oy * float(y0 + i - pl.ay));
    __m512 fx = _mm512_add_ps(_mm512_set1_ps(float(x0 - pl.ax)), lanesF);
    __m512i left = _mm512_set1_epi32(x1 - x0);
    for (int x = x0; x < x1; x += 16, c = _mm512_add_epi32(c, step16), fx = _mm512_add_ps(fx, sixteen),
             left = _mm512_sub_epi32(left, lane16), cp += 16, dp += 16)
      px.template draw<true, true>(_mm512_cmpgt_epi32_mask(left, lanes), c, fx, orow, Run{cp, dp});
  }
}

// The span loops for depth compare FN, by (write, fog, blend).
template <int FN>
RasterSpanFn pick(bool write, bool fog, bool blend) {
  static const RasterSpanFn s[8] = {
      spanAvx512<FN, false, false, false>, spanAvx512<FN, false, false, true>,
      spanAvx512<FN, false, true, false>,  spanAvx512<FN, false, true, true>,
      spanAvx512<FN, true, false, false>,  spanAvx512<FN, true, false, true>,
      spanAvx512<FN, true, true, false>,   spanAvx512<FN, true, true, true>};
  return s[(write ? 4 : 0) + (fog ? 2 : 0) + (blend ? 1 : 0)];
}

}  // namespace

RasterSpanFn rasterPickAvx512(int depthFn, bool write, bool fog, bool blend) {
  switch (depthFn) {
#define SKYVEX_PICK(FN) \
  case FN:              \
    return pick<FN>(write, fog, blend);
    SKYVEX_PICK(kRasterNever)
    SKYVEX_PICK(kRasterLess)
    SKYVEX_PICK(kRasterEqual)
    SKYVEX_PICK(kRasterLessEqual)
    SKYVEX_PICK(kRasterGreater)
    SKYVEX_PICK(kRasterNotEqual)
    SKYVEX_PICK(kRasterGreaterEqual)
#undef SKYVEX_PICK
    default:
      return pick<kRasterAlways>(write, fog, blend);
  }
}
