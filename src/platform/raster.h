// The software pixel pipeline behind the glide.h calls: triangle set-up,
// edge walk, Gouraud colour and alpha, W-buffer depth, table fog and
// alpha blending into a 32-bit colour buffer and a depth buffer.
#pragma once
#include <cstdint>
#include <vector>

#include "glide.h"

// Every state the pipeline reads, as the glide.h state calls set it.
struct RasterStates {
  int depthMode = GR_DEPTHBUFFER_DISABLE;
  int depthFunction = GR_CMP_LESS;
  int depthMask = 0;
  int alphaSource = GR_ALPHASOURCE_CC_ALPHA;
  int blendRgbSrc = GR_BLEND_ONE, blendRgbDst = GR_BLEND_ZERO;
  int blendAlphaSrc = GR_BLEND_ONE, blendAlphaDst = GR_BLEND_ZERO;
  int alphaTest = GR_CMP_ALWAYS;
  int fogMode = GR_FOG_DISABLE;
  uint32_t fogColor = 0;  // 0x00RRGGBB
  GrFog_t fogTable[GR_FOG_TABLE_SIZE] = {};
  int renderBuffer = GR_BUFFER_BACKBUFFER;
  int texCombine[7] = {};  // recorded, never drawn
};

// A colour buffer (0xAARRGGBB, rows from the top of the picture down) and
// its depth buffer, the same size.
struct RasterSurface {
  int width = 0, height = 0;
  std::vector<uint32_t> color;
  std::vector<uint16_t> depth;
  void resize(int w, int h);
};

// Fills the whole surface: colour 0x00RRGGBB with the given alpha, depth.
void rasterClear(RasterSurface &s, uint32_t color, uint8_t alpha, uint16_t depth);

// Draws one triangle with the given states. Vertices are in screen pixels,
// origin at the lower left. Always clipped to the surface; a triangle with
// a non-finite coordinate, oow or colour is dropped.
void rasterTriangle(RasterSurface &s, const RasterStates &st, const GrVertex &a,
                    const GrVertex &b, const GrVertex &c);

// The w of fog-table entry i: the table covers w from 1 up to about 52,000
// in four steps per octave.
float rasterFogTableW(int i);
