// The benchmarks' triangle streams, the same for our rasteriser and for
// llvmpipe (screen-space vertices as the program makes them: 640 x 480,
// origin lower left, 1/16-pixel snapped, oow = 1/w), and the llvmpipe side.
#pragma once
#include <string>
#include <vector>

#include "raster/raster.h"

struct Stream {
  std::string name;
  std::string unit;            // the figure the summary line gives: "Mtri/s" or "Mpix/s"
  std::vector<RasterVertex> verts;  // three per triangle, in drawing order
  long pixels = 0;              // fragments one frame rasterises (overlaps counted)
  size_t triangles() const { return verts.size() / 3; }
};

// small: 20,000 random mesh-like triangles (no slivers) covering 5 to 30
// pixels each.
// fill: 2,000 triangles of about 770 pixels (5x overdraw), far to near so
// that every fragment passes the depth test and is blended.
// terrain: 32 x 32 patches of 4 x 4 quads in perspective from a low camera.
// All with depth, fog and blending as the program sets them.
std::vector<Stream> makeStreams();

// Mesa's llvmpipe through OSMesa, drawing the same streams into a
// 640 x 480 BGRA buffer with the equivalent GL states: smooth shading,
// depth less-or-equal with writes, SRC_ALPHA / ONE_MINUS_SRC_ALPHA (alpha
// ONE / ZERO), exponential fog of density 1/2000 with w as the fog
// coordinate, fog colour (32, 32, 64).
// Opens the context; false (and a message in *why) when it cannot.
bool llvmpipeOpen(std::string *renderer, std::string *why);
// Puts a stream's vertices into a GL buffer; returns its handle.
unsigned llvmpipeLoad(const Stream &s);
// Draws into a width x height buffer from now on (the vertices stay as
// loaded: they are in normalised coordinates).
void llvmpipeSize(int width, int height);
// Clears colour and depth and waits until that is done.
void llvmpipeClear();
// Draws a loaded stream and waits until it is finished.
void llvmpipeDraw(unsigned handle, size_t vertices);
