// Inside the pixel pipeline: what the triangle set-up hands to the span
// loops. Only raster*.cpp include this.
#pragma once
#include <cstdint>

#include "raster.h"

// The attribute planes of one triangle, anchored at pixel (ax, ay) (rows
// counted from the bottom). For pixel (x, y):
//   channel k (0 B, 1 G, 2 R, 3 A), 16.16 fixed point with the rounding
//   half folded in, modulo 2^32:  c[k] + cy[k]*(y - ay) + cx[k]*(x - ax),
//   then shifted down by 16 and clamped to 0..255;
//   oow, in float:  (o + oy*float(y - ay)) + ox*float(x - ax).
// Every span loop evaluates exactly these expressions, so all loops give
// the same pixels.
struct RasterPlanes {
  int ax, ay;
  uint32_t c[4], cx[4], cy[4];
  float o, ox, oy;
};

// The three edge functions of a small triangle at the centre of the box's
// first pixel, bias included (a pixel is in when all are >= 0), and their
// steps per column and per row. Exact in 32 bits for a box of a few pixels.
// Four entries each so that the set-up can store them as vector lanes; the
// fourth is unused.
struct RasterEdges {
  int32_t at[4], dx[4], dy[4];
};

// Up to eight small triangles set up together (rasterTriangles), lane t
// of each array for triangle t: the box, the edge functions as
// RasterEdges has them, and the planes anchored at the box's first pixel
// (ax, ay = xlo, ylo), the channels of each triangle together as
// RasterPlanes has them.
struct alignas(32) RasterSmallBatch {
  int32_t xlo[8], ylo[8], cols[8], rows[8];
  int32_t at[3][8], dx[3][8], dy[3][8];
  int32_t c[8][4], cx[8][4], cy[8][4];
  float o[8], ox[8], oy[8];
};

// The inner loop for a state combination and choice of loops; *name says
// which was chosen. *small is the loop for triangles whose box is at most
// kRasterSmallCols x kRasterSmallRows pixels, or null where there is none.
RasterSpanFn rasterPickSpan(const RasterStates &st, RasterLoops loops, const char **name,
                            RasterSmallFn *small, RasterSmallRunFn *smallRun);

// Depth of a pixel from the bits of its oow: 0x7F800000 - bits, with a
// negative oow taken as 0 (farthest that can be drawn).
inline int32_t rasterDepthOfBits(int32_t bits) { return 0x7F800000 - (bits < 0 ? 0 : bits); }

// Index into RasterPipeline::fogWeights for a pixel of depth d.
inline int rasterFogIndex(int32_t d) {
  int32_t pos = d - 0x40000000;  // = 0x3F800000 - bits of oow
  if (pos < 0) pos = 0;
  if (pos > (63 << 21)) pos = 63 << 21;
  return pos >> kFogLutShift;
}

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline int rasterDiv255(int x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}
