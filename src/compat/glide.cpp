// The rasteriser device: the colour and depth surface of the picture
// (640 x 480, or larger: the program still sees a 640 x 480 screen), the
// render states, the triangles waiting to be drawn (by the threads, or
// set up together on one), and the hand-over of finished pictures to the
// display.
#include "compat/glide.h"

#include "compat/backend.h"
#include "raster/raster.h"
#include "raster/raster_pool.h"
#include "raster/raster_tiles.h"
#include "support/resolution.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The board's state values are the rasteriser's, so a state call hands
// its value on as it is, and the game's fog table is the rasteriser's.
static_assert(GR_DEPTHBUFFER_DISABLE == kRasterDepthOff && GR_DEPTHBUFFER_WBUFFER == kRasterDepthW);
static_assert(GR_CMP_NEVER == kRasterNever && GR_CMP_LESS == kRasterLess && GR_CMP_EQUAL == kRasterEqual &&
              GR_CMP_LEQUAL == kRasterLessEqual && GR_CMP_GREATER == kRasterGreater &&
              GR_CMP_NOTEQUAL == kRasterNotEqual && GR_CMP_GEQUAL == kRasterGreaterEqual &&
              GR_CMP_ALWAYS == kRasterAlways);
static_assert(GR_ALPHASOURCE_CC_ALPHA == kRasterAlphaOpaque && GR_ALPHASOURCE_ITERATED_ALPHA == kRasterAlphaIterated);
static_assert(GR_BLEND_ZERO == kRasterBlendZero && GR_BLEND_SRC_ALPHA == kRasterBlendSrcAlpha &&
              GR_BLEND_SRC_COLOR == kRasterBlendSrcColor && GR_BLEND_DST_ALPHA == kRasterBlendDstAlpha &&
              GR_BLEND_ONE == kRasterBlendOne && GR_BLEND_ONE_MINUS_SRC_ALPHA == kRasterBlendOneMinusSrcAlpha);
static_assert(GR_FOG_DISABLE == kRasterFogOff && GR_FOG_WITH_ITERATED_ALPHA == kRasterFogIteratedAlpha &&
              GR_FOG_WITH_TABLE == kRasterFogTable);
static_assert(GR_BUFFER_FRONTBUFFER == kRasterFrontBuffer && GR_BUFFER_BACKBUFFER == kRasterBackBuffer);
static_assert(GR_FOG_TABLE_SIZE == kRasterFogTableSize && sizeof(GrFog_t) == sizeof(uint8_t));
static_assert(kGrMaxThreads <= kRasterMaxThreads);

// The rasteriser's vertex from the board's: the same floats up to oow
// (the board's texture coordinates are not drawn).
static inline RasterVertex rasterVertex(const GrVertex &v) {
  return RasterVertex{v.x, v.y, v.z, v.r, v.g, v.b, v.ooz, v.a, v.oow, {}};
}

static RasterStates g_states;
// The states compiled for drawing; rebuilt at the first triangle after a
// state call (into a new pipeline while the tiles keep the old one for
// triangles they have drawn).
static std::shared_ptr<RasterPipeline> g_pipeline = std::make_shared<RasterPipeline>();
static bool g_dirty = true;
static RasterSurface g_surface;
static bool g_open = false;
static GrTriangleListener g_listener = nullptr;
static void *g_listenerUser = nullptr;

// The screen the program draws on, and the picture drawn: vertex x and y
// are scaled by picture / screen before the set-up snaps them.
static const int kScreenWidth = 640, kScreenHeight = 480;
static int g_askedWidth = -1, g_askedHeight = -1;  // -1: the screen's size; 0: native
static float g_scaleX = 1, g_scaleY = 1;
static bool g_scaled = false;  // the picture is not the screen's size
// The display window opens at full screen; swaps wait for the retrace.
static bool g_fullscreen = false, g_vsync = true;

// The look on the display (GR_LOOK_BOARD, else full colour), and, in the
// board's, the picture shown when it goes from the surface.
static int g_askedLook = -1;
static bool g_boardLook = false;
static std::vector<uint32_t> g_lookPicture;

// Drawing threads (0 until first asked: the machine's).
// With more than one, or on a picture of kTiledPixels or more, the
// picture's tiles, whose triangles wait until the picture is needed; with
// more than one the workers draw tiles ahead meanwhile (raster_tiles.h).
static int g_threads = 0;
static RasterTiles g_tiles;
// From this many pixels one thread draws tiles too: a tile's colour and
// depth stay in the cache while its triangles are drawn, and its colour
// goes out once. That outweighs the binning and the set-up per tile only
// once the picture's colour and depth (8 bytes a pixel, here 32 MB) no
// longer stay in a large processor cache: measured, one thread draws
// 2560 x 1920 1.17 times as fast in tiles, 2240 x 1680 0.95 times.
static const long kTiledPixels = 1L << 22;

// With one thread, the triangles wait in a short queue, to be set up
// several at once (rasterTriangles), and are drawn straight into the
// surface whenever the tiles' would be, and when it is full.
static const int kQueued = 32;
static RasterVertex g_queue[3 * kQueued];
static int g_queued = 0;

// Draws every waiting triangle. Then the picture's colour is complete in
// `shown` when given, else in the surface.
static void flush(const RasterShown &shown = RasterShown()) {
  if (g_queued) {
    rasterTriangles(g_surface, *g_pipeline, g_queue, size_t(g_queued));
    g_queued = 0;
  }
  if (!g_tiles.inSurface() || shown.pixels) g_tiles.draw(g_surface, shown);
}

static void enqueue(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
  RasterVertex *q = g_queue + 3 * g_queued;
  q[0] = a;
  q[1] = b;
  q[2] = c;
  if (++g_queued == kQueued) flush();
}

static bool tiled() {
  return grThreads() > 1 || long(g_surface.width) * long(g_surface.height) >= kTiledPixels;
}

int grThreads(void) {
  if (g_threads == 0) g_threads = std::min(rasterMachineThreads(), kGrMaxThreads);
  return g_threads;
}

void grSetThreads(int n) {
  flush();
  g_threads = n >= 1 && n <= kGrMaxThreads ? n : 0;
  g_tiles.use(g_pipeline, grThreads());
  // Without the tiles the triangles go straight into the surface: it must
  // hold the whole picture.
  if (!tiled()) g_tiles.resolve(g_surface);
}

void grSetLook(int look) { g_askedLook = look; }

static bool boardLookAsked() { return g_askedLook == GR_LOOK_BOARD; }

// The picture for the display from the surface: itself, or a copy in the
// board's look.
static const uint32_t *shownPicture() {
  if (!g_boardLook) return g_surface.color.data();
  const size_t w = size_t(g_surface.width), h = size_t(g_surface.height);
  g_lookPicture.resize(w * h);
  for (size_t y = 0; y < h; y++) rasterBoardLook(&g_lookPicture[y * w], &g_surface.color[y * w], w, 0, int(y));
  return g_lookPicture.data();
}

void grSetResolution(int width, int height) {
  g_askedWidth = width;
  g_askedHeight = height;
}

void grSetDisplayMode(bool fullscreen, bool vsync) {
  g_fullscreen = fullscreen;
  g_vsync = vsync;
}

// The picture size for grSstWinOpen: as asked through grSetResolution,
// else the screen's.
static void pictureSize(int *w, int *h) {
  *w = kScreenWidth;
  *h = kScreenHeight;
  int aw = g_askedWidth, ah = g_askedHeight;
  if (aw < 0) return;
  if (aw == 0) {
    int dw = 0, dh = 0;
    if (!bk::displayNativeSize(&dw, &dh) || !fitScreenAspect(dw, dh, kScreenWidth, kScreenHeight, &aw, &ah)) return;
  }
  *w = aw;
  *h = ah;
}

void grGlideInit(void) {
  g_states = RasterStates();
  g_dirty = true;
}

FxBool grSstQueryHardware(GrHwConfiguration *hwconfig) {
  if (!bk::boardPresent()) return 0;
  if (hwconfig) {
    hwconfig->num_sst = 1;
    hwconfig->width = kScreenWidth;
    hwconfig->height = kScreenHeight;
  }
  return 1;
}

void grSstSelect(int) {}

FxBool grSstWinOpen(FxU32, GrScreenResolution_t res, int, int, int, int, int) {
  if (res != GR_RESOLUTION_640x480 || g_open) return 0;
  int w, h;
  pictureSize(&w, &h);
  if (!bk::displayOpen(w, h, g_fullscreen)) return 0;
  g_surface.resize(w, h);
  g_tiles.reset(w, h);
  g_tiles.drawAhead(&g_surface);
  g_boardLook = boardLookAsked();
  g_scaleX = float(w) / float(kScreenWidth);
  g_scaleY = float(h) / float(kScreenHeight);
  g_scaled = w != kScreenWidth || h != kScreenHeight;
  rasterClear(g_surface, 0, 0, 0xFFFF);
  g_open = true;
  return 1;
}

FxU32 grSstScreenWidth(void) { return kScreenWidth; }
FxU32 grSstScreenHeight(void) { return kScreenHeight; }

// Nothing to wait for: the triangles are drawn when the picture is
// needed (a swap, grPicture, a clear, a state change).
void grSstIdle(void) {}

// With the tiles, the workers write the picture straight into the buffer
// the display shows, where it has one; else it goes from the surface.
void grBufferSwap(int swapInterval) {
  if (!g_open) return;
  const bool vsync = swapInterval > 0 && g_vsync;
  if (tiled()) {
    RasterShown shown;
    shown.pixels = bk::displayBuffer(g_surface.width, g_surface.height, &shown.pitch);
    shown.boardLook = g_boardLook;
    if (shown.pixels) {
      flush(shown);
      bk::displayPresentBuffer(vsync);
      return;
    }
  }
  flush();
  bk::displayPresent(shownPicture(), g_surface.width, g_surface.height, vsync);
}

void grBufferClear(GrColor_t color, uint8_t alpha, uint16_t depth) {
  if (!g_open) return;
  flush();
  if (tiled()) {
    g_tiles.clear(rasterClearColor(color, alpha), rasterClearDepth(depth));
  } else {
    rasterClear(g_surface, color, alpha, depth);
    g_tiles.reset(g_surface.width, g_surface.height);
  }
}

FxBool grSstControl(FxU32 code) {
  switch (code) {
    case GR_CONTROL_ACTIVATE:
      if (g_open) bk::displayShow(true);
      return 1;
    case GR_CONTROL_DEACTIVATE:
      if (g_open) bk::displayShow(false);
      return 1;
    case GR_CONTROL_RESIZE:
    case GR_CONTROL_MOVE:
      return 1;
    default:
      return 0;
  }
}

void grGlideShutdown(void) {
  if (!g_open) return;
  flush();
  bk::displayClose(shownPicture(), g_surface.width, g_surface.height);
  g_open = false;
}

void grDepthBufferMode(int mode) {
  g_states.depthMode = mode;
  g_dirty = true;
}
void grDepthBufferFunction(int function) {
  g_states.depthFunction = function;
  g_dirty = true;
}
void grDepthMask(FxBool enable) {
  g_states.depthMask = enable ? 1 : 0;
  g_dirty = true;
}

void grTexCombine(int tmu, int rgb_function, int rgb_factor, int alpha_function, int alpha_factor,
                  FxBool rgb_invert, FxBool alpha_invert) {
  const int v[7] = {tmu, rgb_function, rgb_factor, alpha_function, alpha_factor, rgb_invert,
                    alpha_invert};
  for (int i = 0; i < 7; i++) g_states.texCombine[i] = v[i];
  g_dirty = true;
}

void grRenderBuffer(int buffer) {
  g_states.renderBuffer = buffer;
  g_dirty = true;
}
void guAlphaSource(int mode) {
  g_states.alphaSource = mode;
  g_dirty = true;
}

void grAlphaBlendFunction(int rgb_sf, int rgb_df, int alpha_sf, int alpha_df) {
  g_states.blendRgbSrc = rgb_sf;
  g_states.blendRgbDst = rgb_df;
  g_states.blendAlphaSrc = alpha_sf;
  g_states.blendAlphaDst = alpha_df;
  g_dirty = true;
}

void grAlphaTestFunction(int function) {
  g_states.alphaTest = function;
  g_dirty = true;
}
void grFogMode(int mode) {
  g_states.fogMode = mode;
  g_dirty = true;
}
void grFogColorValue(GrColor_t fogcolor) {
  g_states.fogColor = fogcolor & 0x00FFFFFFu;
  g_dirty = true;
}

void guFogGenerateExp(GrFog_t fogtable[GR_FOG_TABLE_SIZE], float density) { rasterFogTableExp(fogtable, density); }

void grFogTable(const GrFog_t fogtable[GR_FOG_TABLE_SIZE]) {
  for (int i = 0; i < GR_FOG_TABLE_SIZE; i++) g_states.fogTable[i] = fogtable[i];
  g_dirty = true;
}

// True when the triangle lies wholly beyond one side of the picture, so
// that it covers no pixel centre (those lie from 0.5 to the size less
// 0.5): the set-up would find no pixel either, but only after snapping,
// ordering and boxing its corners, and about a third of the ground's
// triangles in a frame are such, the patches being culled coarsely. A
// corner that is not a number compares false and leaves the triangle to
// the set-up, which drops it.
static inline bool offPicture(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
  const float w = float(g_surface.width), h = float(g_surface.height);
  return (a.x < 0 && b.x < 0 && c.x < 0) || (a.x > w && b.x > w && c.x > w) || (a.y < 0 && b.y < 0 && c.y < 0) ||
         (a.y > h && b.y > h && c.y > h);
}

static void draw(const GrVertex *a, const GrVertex *b, const GrVertex *c) {
  if (!g_open || !a || !b || !c) return;
  if (g_dirty) {
    flush();  // the waiting triangles take the states they were drawn with
    if (g_pipeline.use_count() > 1) g_pipeline = std::make_shared<RasterPipeline>();
    rasterCompile(*g_pipeline, g_states);
    g_tiles.use(g_pipeline, grThreads());
    g_dirty = false;
  }
  RasterVertex v[3] = {rasterVertex(*a), rasterVertex(*b), rasterVertex(*c)};
  if (g_scaled) {
    for (RasterVertex &q : v) {
      q.x *= g_scaleX;
      q.y *= g_scaleY;
    }
  }
  if (offPicture(v[0], v[1], v[2])) return;
  if (tiled())
    g_tiles.add(v[0], v[1], v[2]);
  else
    enqueue(v[0], v[1], v[2]);
}

// Both calls clip: the pipeline never draws outside the surface, so the
// on-screen promise of grDrawTriangle's callers is not needed for safety.
void grDrawTriangle(const GrVertex *a, const GrVertex *b, const GrVertex *c) {
  if (g_listener) g_listener(a, b, c, 0, g_listenerUser);
  draw(a, b, c);
}

void guDrawTriangleWithClip(const GrVertex *a, const GrVertex *b, const GrVertex *c) {
  if (g_listener) g_listener(a, b, c, 1, g_listenerUser);
  draw(a, b, c);
}

void grSetOverlay(const char *corner, const char *top, const char *centre, const char *panel) {
  bk::displayOverlay(corner, top, centre, panel);
}

void grSetCrosshair(bool shown) {
  bk::displayCrosshair(shown);
}

const RasterStates &grStates(void) { return g_states; }

void grSetTriangleListener(GrTriangleListener fn, void *user) {
  g_listener = fn;
  g_listenerUser = user;
}

const uint32_t *grPicture(int *width, int *height) {
  if (!g_open) return nullptr;
  flush();
  if (width) *width = g_surface.width;
  if (height) *height = g_surface.height;
  return g_surface.color.data();
}
