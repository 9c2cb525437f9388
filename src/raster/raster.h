// The software pixel pipeline: triangle set-up, exact edge walk, Gouraud
// colour and alpha, W-buffer depth, table fog and alpha blending into a
// 32-bit colour buffer and a 32-bit depth buffer. It has its own vertex,
// states and values and uses nothing else of the program's.
//
// The states are turned into a RasterPipeline first (rasterCompile): the
// inner loop chosen for that state combination plus the tables derived
// from the states. Each triangle is then drawn with that pipeline.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A vertex: x and y in picture pixels with the origin at the lower left;
// oow = 1/w drives depth and fog; r, g, b, a from 0 to 255. z and ooz are
// carried along and never read. The set-up loads the floats in groups of
// four from x, from r and from oow (the last group reads `spare`), so the
// order and the size are part of the type; zero `spare` when building one.
struct RasterVertex {
  float x, y, z;
  float r, g, b;
  float ooz;
  float a;
  float oow;
  float spare[3];
};

// The values of the states. Depth buffering is off at kRasterDepthOff and
// on, a buffer of w, at any other value.
enum RasterDepthMode { kRasterDepthOff = 0, kRasterDepthW = 2 };
// A depth or alpha test: passes when the new value compares so with the
// one there.
enum RasterCompare {
  kRasterNever, kRasterLess, kRasterEqual, kRasterLessEqual,
  kRasterGreater, kRasterNotEqual, kRasterGreaterEqual, kRasterAlways
};
// Where a pixel's alpha comes from: 255, or the vertices' a interpolated.
enum RasterAlphaSource { kRasterAlphaOpaque, kRasterAlphaIterated };
// A blend factor.
enum RasterBlend {
  kRasterBlendZero, kRasterBlendSrcAlpha, kRasterBlendSrcColor,
  kRasterBlendDstAlpha, kRasterBlendOne, kRasterBlendOneMinusSrcAlpha
};
// Fog: none, by the pixel's alpha, or by the fog table at the pixel's w.
enum RasterFogMode { kRasterFogOff, kRasterFogIteratedAlpha, kRasterFogTable };
// The buffer the caller draws into, recorded for it; the pipeline draws
// into the surface it is handed.
enum RasterBuffer { kRasterFrontBuffer, kRasterBackBuffer };
// Fog amounts (0 to 255) by w, at the w of rasterFogTableW.
constexpr int kRasterFogTableSize = 64;

// Every state the pipeline reads.
struct RasterStates {
  int depthMode = kRasterDepthOff;
  int depthFunction = kRasterLess;
  int depthMask = 0;
  int alphaSource = kRasterAlphaOpaque;
  int blendRgbSrc = kRasterBlendOne, blendRgbDst = kRasterBlendZero;
  int blendAlphaSrc = kRasterBlendOne, blendAlphaDst = kRasterBlendZero;
  int alphaTest = kRasterAlways;
  int fogMode = kRasterFogOff;
  uint32_t fogColor = 0;  // 0x00RRGGBB
  uint8_t fogTable[kRasterFogTableSize] = {};
  int renderBuffer = kRasterBackBuffer;
  int texCombine[7] = {};  // recorded, never drawn
};

// A colour buffer (0xAARRGGBB, rows from the top of the picture down) and
// its depth buffer, the same size. Depth values grow with w; see
// rasterDepthOfOow. Both vectors hold kRasterPad entries past the last
// pixel, which the vector inner loop may read and write back unchanged.
constexpr int kRasterPad = 16;
struct RasterSurface {
  int width = 0, height = 0;
  std::vector<uint32_t> color;
  std::vector<int32_t> depth;
  void resize(int w, int h);
  uint32_t &at(int x, int yFromBottom) { return color[size_t(height - 1 - yFromBottom) * width + x]; }
};

// Fog amounts by table position, interpolated between the 64 entries:
// position = (0x3F800000 - bits of oow as a float) >> kFogLutShift.
constexpr int kFogLutShift = 15;
constexpr int kFogLutSize = (63 << (21 - kFogLutShift)) + 1;

struct RasterPipeline;
struct RasterPlanes;
// Draws the pixels of one triangle: for each of `rows` rows from y0 up
// (rows counted from the bottom), the pixels spans[2i] <= x < spans[2i+1]
// (empty when the first is not below the second). The planes of its
// attributes are in `planes`.
typedef void (*RasterSpanFn)(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &planes,
                             int y0, int rows, const int32_t *spans);
// Draws a small triangle from its edge functions over a box of cols x rows
// pixels from (x0, y0); see raster_span.h.
struct RasterEdges;
typedef void (*RasterSmallFn)(const RasterPipeline &p, RasterSurface &s, const RasterPlanes &planes,
                              const RasterEdges &edges, int x0, int y0, int cols, int rows);
// Draws the small triangles from..to-1 of a batch set up together (see
// raster_span.h), in their order.
struct RasterSmallBatch;
typedef void (*RasterSmallRunFn)(const RasterPipeline &p, RasterSurface &s, const RasterSmallBatch &batch,
                                 int from, int to);
// Draws small triangle `lane` of a batch set up for the whole picture,
// only its pixels inside the clip (see raster_span.h).
struct RasterClip;
typedef void (*RasterSmallLaneFn)(const RasterPipeline &p, RasterSurface &s, const RasterSmallBatch &batch, int lane,
                                  const RasterClip &clip);
constexpr int kRasterSmallCols = 16, kRasterSmallRows = 16;
// Narrower pictures draw every triangle with the span loop (see
// raster_span.cpp's small loop).
constexpr int kRasterSmallMinWidth = 32;

// The states compiled for drawing: the inner loop for the combination in
// force and the tables derived from the states.
struct RasterPipeline {
  RasterStates states;
  RasterSpanFn span = nullptr;
  RasterSmallFn small = nullptr;              // null: small triangles take `span` too
  RasterSmallRunFn smallRun = nullptr;        // with `small`: the same loop for a batch
  RasterSmallLaneFn smallLane = nullptr;      // and for one of a batch, inside a clip
  const char *spanName = "";                 // "avx512", "avx2", "sse2" or "plain"
  bool wideSetup = false;                     // set-up compiled for AVX2 (the same planes)
  uint64_t fogWeights[kFogLutSize] = {};      // f, f, f, 0 as 16-bit lanes (B, G, R, A)
  // f alone, 16 bits an entry, and eight more entries past the last (as
  // the last) so that eight entries can be loaded from any position.
  uint16_t fogAmounts[kFogLutSize + 8] = {};
  uint64_t fogColor16 = 0;                    // fog colour as 16-bit lanes B, G, R, 0
};

// Which inner loops a pipeline uses: only the plain per-pixel loop that
// handles every state combination, the SSE2 loops, the AVX2 loops (and
// the set-up compiled for AVX2), or the AVX2 loops with the AVX-512 span
// loop. All give the same pixels; the plain loop is the reference the
// others are tested against.
enum class RasterLoops { plain, sse2, avx2, avx512 };
// The loops of this run: those rasterUseLoops asked for, else the best the
// processor runs (AVX-512 when it has it, else AVX2, else SSE2). Nothing
// else asks the processor what it runs.
RasterLoops rasterMachineLoops();
// Asks for the loops of the run, before anything is drawn; loops this
// processor does not run are not taken.
void rasterUseLoops(RasterLoops loops);
// Whether this processor runs those loops.
bool rasterRuns(RasterLoops loops);
// "plain", "sse2", "avx2" or "avx512".
const char *rasterLoopsName(RasterLoops loops);

// Compiles states into a pipeline. The vector loops serve the state
// combinations the program uses (iterated alpha, no alpha test, no
// blending or alpha blending, table fog or none, any depth test); others
// run the plain loop.
void rasterCompile(RasterPipeline &p, const RasterStates &st, RasterLoops loops = rasterMachineLoops());

// Fills the whole surface: colour 0x00RRGGBB with the given alpha, and
// depth from the 16-bit board value (0xFFFF farther than anything drawn).
void rasterClear(RasterSurface &s, uint32_t color, uint8_t alpha, uint16_t depth);
// The colour and depth words such a clear writes.
uint32_t rasterClearColor(uint32_t color, uint8_t alpha);
int32_t rasterClearDepth(uint16_t depth);
// The same for the part-th of `parts` equal stretches of both buffers (so
// that several threads can share a clear).
void rasterClearPart(RasterSurface &s, uint32_t color, uint8_t alpha, uint16_t depth, int part, int parts);

// Draws one triangle. Vertices are in screen pixels, origin at the lower
// left, either winding, at any coordinates: pixels are always limited to
// the surface. A triangle with a non-finite coordinate, oow or colour is
// dropped.
void rasterTriangle(RasterSurface &s, const RasterPipeline &p, const RasterVertex &a, const RasterVertex &b,
                    const RasterVertex &c);

// Draws n triangles, three vertices each from v, in their order: the
// same pixels as n rasterTriangle calls. Small triangles are set up
// several at once where the processor allows.
void rasterTriangles(RasterSurface &s, const RasterPipeline &p, const RasterVertex *v, size_t n);

// The board's look: n pixels of one row, from picture column x of row y
// (rows counted from the top), each channel as the board's 16-bit 5-6-5
// colour holds it, dithered by a 4 x 4 ordered pattern that the pixel's
// place picks, and written back to 8 bits (its high bits repeated below).
// The alpha byte is kept. dst may be src.
void rasterBoardLook(uint32_t *dst, const uint32_t *src, size_t n, int x, int y);

// The w of fog-table entry i: the table covers w from 1 up to about 52,000
// in four steps per octave.
float rasterFogTableW(int i);
// Fills a fog table with exponential fog of the given density per unit
// of w: entry i is 1 - e^(-density * w) of 255, rounded.
void rasterFogTableExp(uint8_t table[kRasterFogTableSize], float density);

// The depth buffer value for a pixel of the given oow = 1/w: grows with w,
// as exact as a float's 24 bits, 0x40000000 at w = 1.
int32_t rasterDepthOfOow(float oow);
// The fog amount (0..255) the pipeline applies at oow = 1/w.
int rasterFogAmount(const RasterPipeline &p, float oow);
