// Inside the pixel pipeline: what the triangle set-up hands to the span
// loops. Only raster*.cpp include this.
#pragma once
#include <cstdint>
#include <vector>

#include "raster/raster.h"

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

// The part of the picture a triangle set up for the whole picture is
// drawn into: picture pixels x0 <= x < x1, y0 <= y < y1 (rows counted from
// the bottom), on a surface whose pixel (0, 0) is the picture's (sx, sy).
struct RasterClip {
  int x0, y0, x1, y1;
  int sx, sy;
};

// One triangle set up for the whole picture, to be drawn into any part of
// it (raster_setup.cpp): the pixels it may cover, limited to the picture,
// its counter-clockwise vertices in 1/16 pixel, and its planes, anchored
// at (xlo, ylo). A small one is drawn by the small loop from its edge
// functions; the others by the edge walk, which follows the lower left
// edge (lowL) and the lower right one (lowR) and, from row `split` up,
// the upper edge of the side with two (edge i runs from vertex i to i + 1).
struct RasterSetUp {
  int32_t xlo, ylo, xhi, yhi;
  int32_t split;
  int8_t lowL, lowR, upper;
  bool upperLeft;  // the side with two edges is the left one
  bool small;
  int64_t X[3], Y[3];
  RasterPlanes pl;
};

// Triangles set up for a whole picture, in submission order, for drawing
// later into any parts of it (the tiles). Entry k of `order` is one
// triangle's set-up: (8 * i + lane) << 1 | 1 for lane `lane` of eights[i],
// drawn by the pipeline's small loop, or j << 1 for others[j]. A triangle
// beyond the exact range is cut first and may give several entries.
struct RasterSetUpList {
  std::vector<RasterSmallBatch> eights;
  std::vector<RasterSetUp> others;
  std::vector<uint32_t> order;
  size_t eightsUsed = 0, othersUsed = 0, entries = 0;  // the vectors only grow
};

// Sets up the n triangles from v (three vertices each) for a width x
// height picture with the pipeline p, replacing what `out` held.
void rasterSetUpAll(const RasterPipeline &p, int width, int height, const RasterVertex *v, size_t n,
                    RasterSetUpList &out);
// The pixels an entry may cover: [x0, x1] x [y0, y1] of the picture.
void rasterSetUpBox(const RasterSetUpList &list, uint32_t entry, int *x0, int *y0, int *x1, int *y1);
// Draws an entry's pixels inside the clip into s, with the pipeline it was
// set up with: the pixels, bit for bit, that drawing the triangle into the
// whole picture gives there.
void rasterDrawSetUp(RasterSurface &s, const RasterPipeline &p, const RasterSetUpList &list, uint32_t entry,
                     const RasterClip &clip);

// The inner loop for a state combination and choice of loops; *name says
// which was chosen. *small is the loop for triangles whose box is at most
// kRasterSmallCols x kRasterSmallRows pixels, or null where there is none;
// *smallRun and *smallLane the same loop for triangles set up together.
RasterSpanFn rasterPickSpan(const RasterStates &st, RasterLoops loops, const char **name,
                            RasterSmallFn *small, RasterSmallRunFn *smallRun, RasterSmallLaneFn *smallLane);

// Fills n 32-bit words with v.
void rasterFill32(uint32_t *p, size_t n, uint32_t v);
// The same, and a copy, in streaming stores that bypass the cache; they
// are seen by other threads once rasterStreamDone has run after them.
void rasterStreamFill32(uint32_t *p, size_t n, uint32_t v);
void rasterStream32(uint32_t *dst, const uint32_t *src, size_t n);
void rasterStreamDone();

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
