// The rasteriser device: one 640 x 480 colour and depth surface, the
// render states, and the hand-over of finished pictures to the display.
#include "glide.h"

#include "backend/backend.h"
#include "raster.h"

#include <cmath>

static RasterStates g_states;
// The states compiled for drawing; rebuilt at the first triangle after a
// state call.
static RasterPipeline g_pipeline;
// Starts true so that the first triangle compiles the pipeline even if no state was ever set.
static bool g_dirty = true;
static RasterSurface g_surface;
static bool g_open = false;
static GrTriangleListener g_listener = nullptr;
static void *g_listenerUser = nullptr;

void grGlideInit(void) {
  g_states = RasterStates();
  g_dirty = true;
}

FxBool grSstQueryHardware(GrHwConfiguration *hwconfig) {
  if (!bk::boardPresent()) return 0;
  if (hwconfig) {
    hwconfig->num_sst = 1;
    hwconfig->width = 640;
    hwconfig->height = 480;
  }
  return 1;
}

void grSstSelect(int) {}

// Refuses any other resolution and a second open. The surface is sized and g_open set only once
// the display has opened, so a failed call leaves the device closed. The render states are
// untouched: they may be set before opening.
FxBool grSstWinOpen(FxU32, GrScreenResolution_t res, int, int, int, int, int) {
  if (res != GR_RESOLUTION_640x480 || g_open) return 0;
  if (!bk::displayOpen(640, 480)) return 0;
  g_surface.resize(640, 480);
  rasterClear(g_surface, 0, 0, 0xFFFF);
  g_open = true;
  return 1;
}

FxU32 grSstScreenWidth(void) { return g_open ? FxU32(g_surface.width) : 640; }
FxU32 grSstScreenHeight(void) { return g_open ? FxU32(g_surface.height) : 480; }

void grSstIdle(void) {}  // drawing is finished when each call returns

// The interval is reduced to yes or no: 1 and 2 ask the display for the same thing.
void grBufferSwap(int swapInterval) {
  if (!g_open) return;
  bk::displayPresent(g_surface.color.data(), g_surface.width, g_surface.height, swapInterval > 0);
}

// Fills both colour and depth whatever grDepthMask says, since the render states are not
// consulted.
void grBufferClear(GrColor_t color, uint8_t alpha, uint16_t depth) {
  if (g_open) rasterClear(g_surface, color, alpha, depth);
}

// Activating or deactivating a closed device still reports success, but does not reach the
// display.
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
  // The last picture goes along with the close, so the surface must still hold it here. States and
  // listener outlive the shutdown.
  bk::displayClose(g_surface.color.data(), g_surface.width, g_surface.height);
  g_open = false;
}

// Like the other state calls, this only records the value and marks the pipeline stale; several
// changes between two triangles cost one compile.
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
  // Kept in argument order, so a reader of grStates finds tmu at index 0 and alpha_invert at index
  // 6.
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

// Fills the caller's table only; grFogTable puts it into effect. Each entry is 1 - exp(-density *
// w), scaled to 0..255 and rounded: at density 0.01, entry 0 (w = 1) gives 2.54, stored as 3.
void guFogGenerateExp(GrFog_t fogtable[GR_FOG_TABLE_SIZE], float density) {
  for (int i = 0; i < GR_FOG_TABLE_SIZE; i++) {
    double f = 1.0 - std::exp(-double(density) * rasterFogTableW(i));
    int v = int(f * 255.0 + 0.5);
    fogtable[i] = GrFog_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

// The entries are copied, so the caller may reuse its array afterwards.
void grFogTable(const GrFog_t fogtable[GR_FOG_TABLE_SIZE]) {
  for (int i = 0; i < GR_FOG_TABLE_SIZE; i++) g_states.fogTable[i] = fogtable[i];
  g_dirty = true;
}

static void draw(const GrVertex *a, const GrVertex *b, const GrVertex *c) {
  // Tested before the compile, so a triangle sent to a closed device leaves the pipeline marked
  // stale.
  if (!g_open || !a || !b || !c) return;
  if (g_dirty) {
    rasterCompile(g_pipeline, g_states);
    g_dirty = false;
  }
  rasterTriangle(g_surface, g_pipeline, *a, *b, *c);
}

// Both calls clip: the pipeline never draws outside the surface, so the
// on-screen promise of grDrawTriangle's callers is not needed for safety.
void grDrawTriangle(const GrVertex *a, const GrVertex *b, const GrVertex *c) {
  // The listener hears of the triangle before the open and null checks in draw, so it may be
  // handed null corners. A state it changes already applies to this triangle. The fourth argument
  // tells the two calls apart: 0 here, 1 for the clipping one.
  if (g_listener) g_listener(a, b, c, 0, g_listenerUser);
  draw(a, b, c);
}

void guDrawTriangleWithClip(const GrVertex *a, const GrVertex *b, const GrVertex *c) {
  if (g_listener) g_listener(a, b, c, 1, g_listenerUser);
  draw(a, b, c);
}

// A live reference: later state calls show through it, so copy it to keep a snapshot.
const RasterStates &grStates(void) { return g_states; }

// There is one listener at a time; a new one replaces the old, and null stops the reports.
void grSetTriangleListener(GrTriangleListener fn, void *user) {
  g_listener = fn;
  g_listenerUser = user;
}

// The pointer leads into the surface itself, so later drawing changes what it shows. While closed,
// the result is null and the sizes are not written.
const uint32_t *grPicture(int *width, int *height) {
  if (!g_open) return nullptr;
  if (width) *width = g_surface.width;
  if (height) *height = g_surface.height;
  return g_surface.color.data();
}
