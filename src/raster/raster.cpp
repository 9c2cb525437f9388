// The pipeline's surfaces, clears and compiled states. Triangle set-up is
// in raster_setup.cpp, the span loops in raster_span.cpp.
#include "raster/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>

#include "raster/raster_avx2.h"

void RasterSurface::resize(int w, int h) {
  width = w;
  height = h;
  color.assign(size_t(w) * h + kRasterPad, 0);
  depth.assign(size_t(w) * h + kRasterPad, INT32_MAX);
}

static int32_t floatBits(float f) {
  int32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

int32_t rasterDepthOfOow(float oow) { return rasterDepthOfBits(floatBits(oow)); }

// The board's 16-bit depth value is a w in a floating format: 4 bits of
// exponent, 12 of mantissa. 0xFFFF is the clear value "farther than
// anything"; every other value is the depth of its w.
static int32_t depthOfBoardValue(uint16_t d) {
  if (d == 0xFFFF) return INT32_MAX;
  double w = std::ldexp(1.0 + (d & 0xFFF) / 4096.0, d >> 12);
  return rasterDepthOfOow(float(1.0 / w));
}

// Fills n 32-bit words with v: the clear runs every frame over both
// buffers, and the plain loop costs a store a word. Sixteen bytes per
// store with SSE2 (aligned, so that no store straddles two cache lines),
// thirty-two with AVX2.
void rasterFill32(uint32_t *p, size_t n, uint32_t v) {
  const RasterLoops loops = rasterMachineLoops();
  if (loops == RasterLoops::avx2 || loops == RasterLoops::avx512) return rasterFill32Avx2(p, n, v);
  size_t i = 0;
  for (; i < n && (reinterpret_cast<uintptr_t>(p + i) & 15); i++) p[i] = v;
  const __m128i v4 = _mm_set1_epi32(int(v));
  for (; i + 16 <= n; i += 16) {
    _mm_store_si128(reinterpret_cast<__m128i *>(p + i), v4);
    _mm_store_si128(reinterpret_cast<__m128i *>(p + i + 4), v4);
    _mm_store_si128(reinterpret_cast<__m128i *>(p + i + 8), v4);
    _mm_store_si128(reinterpret_cast<__m128i *>(p + i + 12), v4);
  }
  for (; i < n; i++) p[i] = v;
}

// Streaming stores write whole cache lines to memory without reading
// them first: for a picture written out once and not read again here.
// Sixteen bytes at a time (aligned). Where a stretch does not begin or
// end on sixteen bytes (a row of a picture whose width is no multiple of
// four), its ends are written plainly, up to the cache line they lie in:
// a line written both plainly and by streaming stores leaves the
// processor in pieces, each far dearer than a plain store.
static const uintptr_t kLineBytes = 64;
// The words of a stretch of n from p to write plainly at its start (*head)
// and at its end (*tail).
static void plainEnds(const uint32_t *p, size_t n, size_t *head, size_t *tail) {
  const uintptr_t from = reinterpret_cast<uintptr_t>(p), to = reinterpret_cast<uintptr_t>(p + n);
  const uintptr_t first = from & 15 ? (from + kLineBytes - 1) & ~(kLineBytes - 1) : from;
  const uintptr_t last = to & 15 ? to & ~(kLineBytes - 1) : to;
  if (first >= last) {
    *head = n, *tail = 0;
    return;
  }
  *head = (first - from) / 4;
  *tail = (to - last) / 4;
}

void rasterStream32(uint32_t *dst, const uint32_t *src, size_t n) {
  size_t head, tail;
  plainEnds(dst, n, &head, &tail);
  size_t i = 0;
  for (; i < head; i++) dst[i] = src[i];
  for (; i < n - tail; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i *>(dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)));
  for (; i < n; i++) dst[i] = src[i];
}

void rasterStreamFill32(uint32_t *dst, size_t n, uint32_t v) {
  size_t head, tail;
  plainEnds(dst, n, &head, &tail);
  size_t i = 0;
  for (; i < head; i++) dst[i] = v;
  const __m128i v4 = _mm_set1_epi32(int(v));
  for (; i < n - tail; i += 4) _mm_stream_si128(reinterpret_cast<__m128i *>(dst + i), v4);
  for (; i < n; i++) dst[i] = v;
}

void rasterStreamDone() { _mm_sfence(); }

uint32_t rasterClearColor(uint32_t color, uint8_t alpha) { return (color & 0x00FFFFFFu) | (uint32_t(alpha) << 24); }
int32_t rasterClearDepth(uint16_t depth) { return depthOfBoardValue(depth); }

void rasterClearPart(RasterSurface &s, uint32_t color, uint8_t alpha, uint16_t depth, int part, int parts) {
  const size_t n = s.color.size(), from = n * size_t(part) / size_t(parts), to = n * size_t(part + 1) / size_t(parts);
  rasterFill32(s.color.data() + from, to - from, rasterClearColor(color, alpha));
  rasterFill32(reinterpret_cast<uint32_t *>(s.depth.data()) + from, to - from, uint32_t(rasterClearDepth(depth)));
}

void rasterClear(RasterSurface &s, uint32_t color, uint8_t alpha, uint16_t depth) {
  rasterClearPart(s, color, alpha, depth, 0, 1);
}

// The 4 x 4 ordered dither: a pixel's threshold by its column and row.
static const int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// For each threshold and channel value, the channel after the 5-bit
// (red, blue) or 6-bit (green) dithered rounding, back in 8 bits: value
// v with L = 2^bits - 1 levels becomes floor(v * L / 255 + (t + 1/2) / 16),
// which keeps 0 and 255 and whose mean over the 16 thresholds is v.
struct BoardLevels {
  uint8_t five[16][256], six[16][256];
  BoardLevels() {
    for (int t = 0; t < 16; t++)
      for (int v = 0; v < 256; v++) {
        const int q5 = (v * 31 * 32 + (2 * t + 1) * 255) / (255 * 32);
        const int q6 = (v * 63 * 32 + (2 * t + 1) * 255) / (255 * 32);
        five[t][v] = uint8_t(q5 << 3 | q5 >> 2);
        six[t][v] = uint8_t(q6 << 2 | q6 >> 4);
      }
  }
};

void rasterBoardLook(uint32_t *dst, const uint32_t *src, size_t n, int x, int y) {
  static const BoardLevels levels;
  const int *row = kBayer4[y & 3];
  for (size_t i = 0; i < n; i++) {
    const int t = row[(x + int(i)) & 3];
    const uint32_t c = src[i];
    dst[i] = (c & 0xFF000000u) | uint32_t(levels.five[t][c >> 16 & 255]) << 16 |
             uint32_t(levels.six[t][c >> 8 & 255]) << 8 | levels.five[t][c & 255];
  }
}

float rasterFogTableW(int i) { return std::pow(2.0f, 3.0f + float(i >> 2)) / float(8 - (i & 3)); }

void rasterFogTableExp(uint8_t table[kRasterFogTableSize], float density) {
  for (int i = 0; i < kRasterFogTableSize; i++) {
    double f = 1.0 - std::exp(-double(density) * rasterFogTableW(i));
    int v = int(f * 255.0 + 0.5);
    table[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

// The table position of oow is linear in the bits of the float: exponent
// and the top two mantissa bits pick the entry (four per octave of w),
// the next bits blend toward the following entry. This is the table
// rasterFogTableW describes: entry i sits at w = 2^(i/4) * 8 / (8 - i%4).
static void buildFog(RasterPipeline &p) {
  const uint8_t *t = p.states.fogTable;
  const int steps = 1 << (21 - kFogLutShift);
  for (int k = 0; k < kFogLutSize; k++) {
    int i = k / steps, frac = k % steps;
    int j = std::min(i + 1, kRasterFogTableSize - 1);
    uint64_t f = uint64_t((t[i] * (steps - frac) + t[j] * frac + steps / 2) / steps);
    p.fogWeights[k] = f | f << 16 | f << 32;
    p.fogAmounts[k] = uint16_t(f);
  }
  for (int k = kFogLutSize; k < kFogLutSize + 8; k++) p.fogAmounts[k] = p.fogAmounts[kFogLutSize - 1];
  uint32_t fc = p.states.fogColor;
  p.fogColor16 = uint64_t(fc & 255) | uint64_t((fc >> 8) & 255) << 16 | uint64_t((fc >> 16) & 255) << 32;
}

// The one place the processor is asked what it runs.
bool rasterRuns(RasterLoops loops) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
  static const bool avx2 = false, avx512 = false;  // WebAssembly: raster_avx2_absent.cpp
#endif
  return loops == RasterLoops::avx512 ? avx512 : loops != RasterLoops::avx2 || avx2;
}

const char *rasterLoopsName(RasterLoops loops) {
  return loops == RasterLoops::avx512 ? "avx512"
         : loops == RasterLoops::avx2 ? "avx2"
         : loops == RasterLoops::sse2 ? "sse2"
                                      : "plain";
}

// The loops asked for at start-up, if any.
static bool g_loopsAsked = false;
static RasterLoops g_askedLoops = RasterLoops::plain;

void rasterUseLoops(RasterLoops loops) {
  g_loopsAsked = rasterRuns(loops);
  g_askedLoops = loops;
}

RasterLoops rasterMachineLoops() {
  static const RasterLoops best = rasterRuns(RasterLoops::avx512) ? RasterLoops::avx512
                                  : rasterRuns(RasterLoops::avx2) ? RasterLoops::avx2
                                                                  : RasterLoops::sse2;
  return g_loopsAsked ? g_askedLoops : best;
}

void rasterCompile(RasterPipeline &p, const RasterStates &st, RasterLoops loops) {
  p.states = st;
  buildFog(p);
  p.span = rasterPickSpan(st, loops, &p.spanName, &p.small, &p.smallRun, &p.smallLane);
  p.wideSetup = loops == RasterLoops::avx2 || loops == RasterLoops::avx512;
}

int rasterFogAmount(const RasterPipeline &p, float oow) {
  return int(p.fogWeights[rasterFogIndex(rasterDepthOfOow(oow))] & 0xFFFF);
}
