// The rasteriser's API: a small subset of a Glide-2-style triangle board,
// implemented in software. The game calls only these operations; the
// pixel pipeline behind them lives in raster.*, the picture goes to the
// display through the backend.
#pragma once
#include <cstdint>

typedef uint32_t FxU32;
typedef int FxBool;
typedef uint32_t GrColor_t;
typedef uint8_t GrFog_t;
typedef int GrScreenResolution_t;

#define GR_FOG_TABLE_SIZE 64

// Resolution, refresh, colour format, origin (grSstWinOpen).
#define GR_RESOLUTION_640x480 7
#define GR_REFRESH_60Hz 0
#define GR_COLORFORMAT_ARGB 0
#define GR_ORIGIN_LOWER_LEFT 1

// Depth buffering.
#define GR_DEPTHBUFFER_DISABLE 0
#define GR_DEPTHBUFFER_ZBUFFER 1
#define GR_DEPTHBUFFER_WBUFFER 2
#define GR_CMP_NEVER 0
#define GR_CMP_LESS 1
#define GR_CMP_EQUAL 2
#define GR_CMP_LEQUAL 3
#define GR_CMP_GREATER 4
#define GR_CMP_NOTEQUAL 5
#define GR_CMP_GEQUAL 6
#define GR_CMP_ALWAYS 7

// Texture combine (no textures are drawn; the values are recorded).
#define GR_TMU0 0
#define GR_COMBINE_FUNCTION_ZERO 0
#define GR_COMBINE_FUNCTION_LOCAL 1
#define GR_COMBINE_FACTOR_NONE 0

// Render buffer.
#define GR_BUFFER_FRONTBUFFER 0
#define GR_BUFFER_BACKBUFFER 1

// Alpha source and blending.
#define GR_ALPHASOURCE_CC_ALPHA 0
#define GR_ALPHASOURCE_ITERATED_ALPHA 1
#define GR_BLEND_ZERO 0
#define GR_BLEND_SRC_ALPHA 1
#define GR_BLEND_SRC_COLOR 2
#define GR_BLEND_DST_ALPHA 3
#define GR_BLEND_ONE 4
#define GR_BLEND_ONE_MINUS_SRC_ALPHA 5

// Fog.
#define GR_FOG_DISABLE 0
#define GR_FOG_WITH_ITERATED_ALPHA 1
#define GR_FOG_WITH_TABLE 2

// grSstControl codes.
#define GR_CONTROL_ACTIVATE 1
#define GR_CONTROL_DEACTIVATE 2
#define GR_CONTROL_RESIZE 3
#define GR_CONTROL_MOVE 4

typedef struct {
  float sow, tow, oow;
} GrTmuVertex;

// The vertex record. Screen x, y in pixels with the origin at the lower
// left; oow = 1/w drives depth and fog; r, g, b, a from 0 to 255.
typedef struct {
  float x, y, z;
  float r, g, b;
  float ooz;
  float a;
  float oow;
  GrTmuVertex tmuvtx[2];
} GrVertex;

typedef struct {
  int num_sst;  // boards found
  int width, height;
} GrHwConfiguration;

// Device.
void grGlideInit(void);
FxBool grSstQueryHardware(GrHwConfiguration *hwconfig);
void grSstSelect(int which);
// The display window opens at full screen when the settings file says so.
FxBool grSstWinOpen(FxU32 hwnd, GrScreenResolution_t res, int refresh, int cformat,
                    int origin, int nColBuffers, int nAuxBuffers);
FxU32 grSstScreenWidth(void);
FxU32 grSstScreenHeight(void);
void grSstIdle(void);
// Shows the back buffer; with swapInterval 1 the display waits for its
// vertical retrace (vsync), unless the settings file turns vsync off.
void grBufferSwap(int swapInterval);
void grBufferClear(GrColor_t color, uint8_t alpha, uint16_t depth);
// 1 shows the display again, 2 hides it, 3 and 4 accept a resize or a move
// of the console window. Non-zero on success; accepted before the device
// is open too, so the console shows from its first size message on.
FxBool grSstControl(FxU32 code);
void grGlideShutdown(void);

// Render states.
void grDepthBufferMode(int mode);
void grDepthBufferFunction(int function);
void grDepthMask(FxBool enable);
void grTexCombine(int tmu, int rgb_function, int rgb_factor, int alpha_function,
                  int alpha_factor, FxBool rgb_invert, FxBool alpha_invert);
void grRenderBuffer(int buffer);
void guAlphaSource(int mode);
void grAlphaBlendFunction(int rgb_sf, int rgb_df, int alpha_sf, int alpha_df);
void grAlphaTestFunction(int function);
void grFogMode(int mode);
void grFogColorValue(GrColor_t fogcolor);
// Fills a 64-entry exponential fog table for the given density per unit of w.
void guFogGenerateExp(GrFog_t fogtable[GR_FOG_TABLE_SIZE], float density);
void grFogTable(const GrFog_t fogtable[GR_FOG_TABLE_SIZE]);

// Triangles. grDrawTriangle expects all vertices on the screen (it stays
// safe when they are not); guDrawTriangleWithClip clips to the screen.
void grDrawTriangle(const GrVertex *a, const GrVertex *b, const GrVertex *c);
void guDrawTriangleWithClip(const GrVertex *a, const GrVertex *b, const GrVertex *c);

// Our own additions, for tools and tests.

// A listener that sees every triangle handed to the two draw calls, before
// it is drawn (null to remove). Used to record triangle streams.
typedef void (*GrTriangleListener)(const GrVertex *a, const GrVertex *b,
                                   const GrVertex *c, int clipped, void *user);
void grSetTriangleListener(GrTriangleListener fn, void *user);

// The render states as the state calls above have set them.
struct RasterStates;
const RasterStates &grStates(void);

// The picture being drawn (the back buffer): 0xAARRGGBB pixels (the alpha
// the pipeline wrote; displays ignore it), rows from the top of the picture
// down, with every triangle drawn so far. Null while no display is open.
const uint32_t *grPicture(int *width, int *height);

// Threads that draw the triangles: from 1 to kGrMaxThreads; 0 goes back to
// the default, one for each processor the program may run on. Every count gives the same pictures. With more than
// one, triangles wait and are drawn at the next swap, clear, grSstIdle,
// state change or grPicture.
constexpr int kGrMaxThreads = 64;
void grSetThreads(int threads);
int grThreads(void);

// How the picture looks on the display and in captures: in full colour,
// as drawn, or as the board showed it, each pixel in its 16-bit 5-6-5
// colour with a 4 x 4 ordered dither. grPicture gives the picture as
// drawn either way. Without this call (or with -1), full colour; read at
// grSstWinOpen.
#define GR_LOOK_FULL 0
#define GR_LOOK_BOARD 1
void grSetLook(int look);

// Text shown over the picture in the display window, drawn after it and
// never into it (the picture, grPicture, captures and screenshots hold no
// text): corner, a line at the picture's top left; top, a line at its
// top in the middle across (clear of the object followed, at the
// picture's centre); centre, lines split at '\n' in its middle; panel,
// lines in a box over them all. Null or empty: none. Kept until changed;
// cheap to say again every frame.
void grSetOverlay(const char *corner, const char *top, const char *centre, const char *panel);

// The size of the picture the next grSstWinOpen draws (the program's
// screen stays 640 x 480; the picture is scaled from it): 0 x 0 for the
// display's own size with the screen's aspect kept. Without this call (or
// with -1 x -1), 640 x 480.
void grSetResolution(int width, int height);

// Whether the display window grSstWinOpen opens starts at full screen
// (no, without this call) and whether grBufferSwap's swaps with an
// interval wait for the display's retrace (yes).
void grSetDisplayMode(bool fullscreen, bool vsync);
