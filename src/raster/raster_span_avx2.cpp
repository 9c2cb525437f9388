// The AVX2 loops, compiled for AVX2 (and without fused multiply-add, as
// everywhere): the span loop, eight neighbouring pixels a step, and the
// small-triangle loop. They run only where rasterMachineLoops chose AVX2,
// so nothing here runs before that: the tables are made at first use.
#include <immintrin.h>

#include <algorithm>

#include "raster/raster_avx2.h"
#include "raster/raster_pixels.h"

namespace {

// Eight pixels to a register: the low 128 bits and the high 128 bits each
// four pixels as the SSE2 loop has them, so that every in-lane operation
// of the SSE2 loop carries over unchanged.
struct Vec256 {
  using I = __m256i;
  using F = __m256;
  static I zero() { return _mm256_setzero_si256(); }
  using Lanes = I;  // all ones in a lane drawn
  static Lanes noLanes() { return zero(); }
  static I set32(int v) { return _mm256_set1_epi32(v); }
  static I set16(short v) { return _mm256_set1_epi16(v); }
  static I set64(int64_t v) { return _mm256_set1_epi64x(v); }
  static F set1f(float v) { return _mm256_set1_ps(v); }
  static I broadcast(__m128i v) { return _mm256_broadcastsi128_si256(v); }
  static I add32(I a, I b) { return _mm256_add_epi32(a, b); }
  static I sub32(I a, I b) { return _mm256_sub_epi32(a, b); }
  static I gt32(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
  static I eq32(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
  static I and_(I a, I b) { return _mm256_and_si256(a, b); }
  static I andnot(I a, I b) { return _mm256_andnot_si256(a, b); }
  static I or_(I a, I b) { return _mm256_or_si256(a, b); }
  static bool none(I m) { return _mm256_movemask_epi8(m) == 0; }
  static I select(I m, I a, I b) { return _mm256_blendv_epi8(b, a, m); }
  static I srai32(I a, int n) { return _mm256_srai_epi32(a, n); }
  static I srli32(I a, int n) { return _mm256_srli_epi32(a, n); }
  static I noNegative(I a) { return _mm256_max_epi32(a, _mm256_setzero_si256()); }
  static F addf(F a, F b) { return _mm256_add_ps(a, b); }
  static F mulf(F a, F b) { return _mm256_mul_ps(a, b); }
  static I bits(F a) { return _mm256_castps_si256(a); }
  // The unsigned pack takes a channel below 0 to 0 and the unsigned
  // minimum one above 255 to 255: the clamp in two steps.
  static I channels255(I a, I b) { return _mm256_min_epu16(_mm256_packus_epi32(a, b), _mm256_set1_epi16(255)); }
  static I add16(I a, I b) { return _mm256_add_epi16(a, b); }
  static I sub16(I a, I b) { return _mm256_sub_epi16(a, b); }
  static I mullo16(I a, I b) { return _mm256_mullo_epi16(a, b); }
  static I mulhi16(I a, I b) { return _mm256_mulhi_epu16(a, b); }
  static I subsu16(I a, I b) { return _mm256_subs_epu16(a, b); }
  static I min16(I a, I b) { return _mm256_min_epi16(a, b); }
  static I unpacklo8(I a, I b) { return _mm256_unpacklo_epi8(a, b); }
  static I unpackhi8(I a, I b) { return _mm256_unpackhi_epi8(a, b); }
  static I packus16(I a, I b) { return _mm256_packus_epi16(a, b); }
  // Each pixel's alpha into its B, G, R lanes; its A lane 0.
  static I alphaInBGR(I s) {
    return _mm256_shuffle_epi8(s, _mm256_setr_epi8(6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1, 6, 7, 6, 7,
                                                   6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1));
  }

  // The fog amounts of eight pixels from their table positions: gathered
  // (32 bits a lane, of which the low 16 are the amount) and spread into
  // each pixel's B, G, R by a byte shuffle; or, for eight neighbours in a
  // row whose positions lie within eight entries of each other, picked
  // from eight amounts loaded at once (the gathers are slow on some
  // processors).
  struct FogTables {
    const uint16_t *amounts;
    // Each of pixels 0, 1 (spread01) or 2, 3 (spread23) of a half takes
    // its byte offset into B, G, R of its four 16-bit lanes, the second
    // byte of each one further (pickBGR), A none (0x80: zero).
    I spread01, spread23, pickBGR;
    // For amounts gathered one to a 32-bit lane: pixels 0, 1 (or 2, 3) of
    // each half, its amount into B, G, R, A none.
    I gathered01, gathered23;
    explicit FogTables(const RasterPipeline &p) : amounts(p.fogAmounts) {
      spread01 = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4,
                                  4, 4, 4);
      spread23 = _mm256_setr_epi8(8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12, 8, 8, 8, 8, 8, 8, 8, 8, 12, 12,
                                  12, 12, 12, 12, 12, 12);
      pickBGR = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 0, 1, 0, 1, 0, 1, -128, -128, 0, 1, 0, 1, 0, 1, -128,
                                 -128, 0, 1, 0, 1, 0, 1, -128, -128);
      gathered01 = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 4, 5, 4, 5, 4, 5, -128, -128, 0, 1, 0, 1, 0, 1, -128,
                                    -128, 4, 5, 4, 5, 4, 5, -128, -128);
      gathered23 = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, -128, -128, 12, 13, 12, 13, 12, 13, -128, -128, 8, 9, 8, 9, 8, 9,
                                    -128, -128, 12, 13, 12, 13, 12, 13, -128, -128);
    }
    // Pixels 0, 1 of both halves into f01, pixels 2, 3 into f23: the order
    // of s01 and s23. Only the low 16 bits of idx's lanes are the index
    // (the high ones are 0).
    template <bool RUN>
    void pick(I idx, I *f01, I *f23) const {
      const int i0 = _mm256_cvtsi256_si32(idx), i7 = _mm256_extract_epi32(idx, 7);
      if (RUN && i7 - i0 < 8 && i0 - i7 < 8) {
        // Along a row oow, and with it the index, runs one way, so all
        // eight lie between the first's and the last's.
        const int base = i0 < i7 ? i0 : i7;
        const I eight = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(amounts + base)));
        const I at = _mm256_slli_epi32(_mm256_sub_epi32(idx, _mm256_set1_epi32(base)), 1);
        *f01 = _mm256_shuffle_epi8(eight, _mm256_add_epi8(_mm256_shuffle_epi8(at, spread01), pickBGR));
        *f23 = _mm256_shuffle_epi8(eight, _mm256_add_epi8(_mm256_shuffle_epi8(at, spread23), pickBGR));
      } else {
        const I gathered = _mm256_i32gather_epi32(reinterpret_cast<const int *>(amounts), idx, 2);
        *f01 = _mm256_shuffle_epi8(gathered, gathered01);
        *f23 = _mm256_shuffle_epi8(gathered, gathered23);
      }
    }
  };
};

// The eight pixels of a step in one row from cp, dp.
struct Run {
  uint32_t *cp;
  int32_t *dp;
  __m256i loadColor() const { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cp)); }
  __m256i loadDepth() const { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dp)); }
  void storeColor(__m256i v) const { _mm256_storeu_si256(reinterpret_cast<__m256i *>(cp), v); }
  void storeDepth(__m256i v) const { _mm256_storeu_si256(reinterpret_cast<__m256i *>(dp), v); }
};

// Four pixels at (cpa, dpa) in the low half, four at (cpb, dpb) in the high half.
struct Halves {
  uint32_t *cpa, *cpb;
  int32_t *dpa, *dpb;
  static __m256i load2(const void *lo, const void *hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i *>(lo))),
                                   _mm_loadu_si128(static_cast<const __m128i *>(hi)), 1);
  }
  static void store2(void *lo, void *hi, __m256i v) {
    _mm_storeu_si128(static_cast<__m128i *>(lo), _mm256_castsi256_si128(v));
    _mm_storeu_si128(static_cast<__m128i *>(hi), _mm256_extracti128_si256(v, 1));
  }
  __m256i loadColor() const { return load2(cpa, cpb); }
  __m256i loadDepth() const { return load2(dpa, dpb); }
  void storeColor(__m256i v) const { store2(cpa, cpb, v); }
  void storeDepth(__m256i v) const { store2(dpa, dpb, v); }
};

// A row at a time, eight pixels a step from the span's first pixel: four
// in the low half of each register, the next four in the high half, so
// that a step's pixels lie together in memory. (Two rows at a time, four
// pixels each, fill the lanes a little better on short rows but cost more
// in the row pairs' set-up, split loads and stores, and the longer row's
// rest; the program's ground is many short rows.) Lanes past the span's
// end are computed and written back unchanged: they lie in the row's next
// pixels or in the surfaces' padding.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
void spanAvx2(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl, int y0, int rows,
              const int32_t *spans) {
  // An opaque triangle (alpha 255 at every pixel: the whole ground) blends
  // to its own colour and alpha exactly, so it takes the loop without the
  // blend.
  if (BLEND && rasterOpaque(pl)) return spanAvx2<DEPTH_FN, DEPTH_WRITE, FOG, false>(p, s, pl, y0, rows, spans);
  const RasterPixels<Vec256, DEPTH_FN, DEPTH_WRITE, FOG, BLEND> px(
      p, _mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cx)), pl.ox);
  const __m256 eight = _mm256_set1_ps(8.0f);
  const __m256 lanesF = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), lane8 = _mm256_set1_epi32(8);
  const __m256i step4 = _mm256_add_epi32(px.step2, px.step2), step8 = _mm256_add_epi32(step4, step4);
  // Channels of column ax in row y0, in both halves, the high half four
  // columns on; a row up adds cy (all sums modulo 2^32, as RasterPlanes has them).
  const __m256i cy = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.cy)));
  const __m256i c0 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pl.c)));
  const __m256i dy0 = _mm256_set1_epi32(y0 - pl.ay);
  __m256i crow = _mm256_add_epi32(_mm256_add_epi32(c0, _mm256_mullo_epi32(cy, dy0)),
                                  _mm256_inserti128_si256(_mm256_setzero_si256(), _mm256_castsi256_si128(step4), 1));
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
      px.template draw<true, true>(_mm256_cmpgt_epi32(left, lanes), c, fx, orow, Run{cp, dp});
  }
}

// Small triangles, from a box of up to 16 x 16 pixels: first the edge
// functions at every pixel of the box, which give each row's covered run
// (a triangle meets a row in one run); the runs are cut into pieces of up
// to four pixels from their first, and the pieces drawn two at a time,
// one in each half of the registers, their other lanes masked, so that
// most lanes drawn are covered pixels. A piece is a word, row | column <<
// 8 | pixels << 16, offsets from the box's first pixel (piecesBody).
//
// The two pieces of a draw never overlap, and neither's masked lanes
// (written back unchanged) meet the other's pixels: pieces of one row lie
// four apart, and a piece's lanes past the surface's right edge reach the
// first three pixels of the row below, which a box 16 wide cannot share
// with a piece near the right edge when the surface is at least
// kRasterSmallMinWidth wide. A lone last piece pairs with four pixels of
// the surfaces' padding, masked off.

// The pieces of a run of 1 to 16 pixels from its first, as piecesBody
// encodes them, the row and the first column still to be added.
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
static const RunPieces &runPieces() {
  static const RunPieces t;  // made at first use: an AVX2 loop is running
  return t;
}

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
  return {_mm_add_epi32(_mm_set1_epi32(first << 8), runPieces().words[width]),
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
static const RowPieces &rowPieces() {
  static const RowPieces t;  // made at first use: an AVX2 loop is running
  return t;
}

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
__attribute__((always_inline)) static inline void piecesBody(const RasterPipeline &p,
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
      const RowPieces &table = rowPieces();
      for (int r = 0; r < rows; r++, e0 = _mm256_add_epi32(e0, ey0), e1 = _mm256_add_epi32(e1, ey1),
               e2 = _mm256_add_epi32(e2, ey2), rowWord = _mm_add_epi32(rowWord, nextWord),
               rowAt = _mm_add_epi32(rowAt, nextAt)) {
        const unsigned out =
            unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(_mm256_or_si256(e0, e1), e2))));
        const unsigned in = ~out & inBox;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pieces + n), _mm_add_epi32(rowWord, table.words[in]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at + n), _mm_add_epi32(rowAt, table.offsets[in]));
        n += table.count[in];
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

  const RasterPixels<Vec256, DEPTH_FN, DEPTH_WRITE, FOG, BLEND> px(p, e.cx, e.ox);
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
    px.template draw<false, false>(m, c, fx, orow, Halves{color + a, color + b, depth + a, depth + b});
  }
}

// The small loop for one triangle handed over on its own.
template <int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
static void piecesAvx2(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &pl,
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
static void piecesRunAvx2(const RasterPipeline &p, RasterSurface &s, const RasterSmallBatch &b,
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
static void piecesLaneAvx2(const RasterPipeline &p, RasterSurface &s, const RasterSmallBatch &b, int k,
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

// The loops for depth compare FN, by (write, fog, blend): the span loop,
// and the small loop for a triangle on its own and for those of a batch.
template <int FN>
static void pick(bool write, bool fog, bool blend, RasterAvx2Loops *loops) {
  static const RasterSpanFn s[8] = {
      spanAvx2<FN, false, false, false>, spanAvx2<FN, false, false, true>,
      spanAvx2<FN, false, true, false>,  spanAvx2<FN, false, true, true>,
      spanAvx2<FN, true, false, false>,  spanAvx2<FN, true, false, true>,
      spanAvx2<FN, true, true, false>,   spanAvx2<FN, true, true, true>};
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
  loops->span = s[i];
  loops->small = t[i];
  loops->smallRun = r[i];
  loops->smallLane = l[i];
}

}  // namespace

RasterAvx2Loops rasterPickAvx2(int depthFn, bool write, bool fog, bool blend) {
  RasterAvx2Loops loops;
  switch (depthFn) {
#define SKYVEX_PICK(FN)                  \
  case FN:                               \
    pick<FN>(write, fog, blend, &loops); \
    break;
    SKYVEX_PICK(kRasterNever)
    SKYVEX_PICK(kRasterLess)
    SKYVEX_PICK(kRasterEqual)
    SKYVEX_PICK(kRasterLessEqual)
    SKYVEX_PICK(kRasterGreater)
    SKYVEX_PICK(kRasterNotEqual)
    SKYVEX_PICK(kRasterGreaterEqual)
#undef SKYVEX_PICK
    default:
      pick<kRasterAlways>(write, fog, blend, &loops);
  }
  return loops;
}

// Thirty-two bytes per store (aligned, so that no store straddles two
// cache lines).
void rasterFill32Avx2(uint32_t *p, size_t n, uint32_t v) {
  size_t i = 0;
  for (; i < n && (reinterpret_cast<uintptr_t>(p + i) & 31); i++) p[i] = v;
  const __m256i v8 = _mm256_set1_epi32(int(v));
  for (; i + 32 <= n; i += 32) {
    _mm256_store_si256(reinterpret_cast<__m256i *>(p + i), v8);
    _mm256_store_si256(reinterpret_cast<__m256i *>(p + i + 8), v8);
    _mm256_store_si256(reinterpret_cast<__m256i *>(p + i + 16), v8);
    _mm256_store_si256(reinterpret_cast<__m256i *>(p + i + 24), v8);
  }
  for (; i < n; i++) p[i] = v;
}
