// Drawing on every core: triangles collected in submission order, sorted
// into screen tiles, and each tile drawn by one thread of a pool into a
// private copy of its pixels. Each pixel therefore sees its triangles in
// submission order from a single thread, so the picture is the one the
// single-thread path draws, byte for byte (rasterTriangleIn's promise).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "raster.h"

// Runs job(i, worker) for i = 0 .. jobs - 1 on `threads` threads (the
// caller's one included; worker 0 is the caller), and returns when all
// are done. The pool's threads are started on first use and kept.
void rasterRunJobs(int threads, int jobs, const std::function<void(int job, int worker)> &job);

// The number of threads the machine offers (at least 1).
int rasterMachineThreads();

// Clears the whole surface as rasterClear does, shared among `threads`.
void rasterClearThreads(RasterSurface &s, uint32_t color, uint8_t alpha, uint16_t depth, int threads);

// Tile size in pixels: small enough that a frame has several tiles per
// thread to balance with, large enough that few triangles cross tiles
// (each crossing repeats the triangle's set-up).
constexpr int kRasterTileWidth = 128, kRasterTileHeight = 64;

// Triangles waiting to be drawn with one pipeline.
class RasterBatch {
 public:
  void add(const GrVertex &a, const GrVertex &b, const GrVertex &c);
  bool empty() const { return verts_.empty(); }
  size_t triangles() const { return verts_.size() / 3; }
  // Draws every triangle into s with p, on `threads` threads, then empties
  // the batch.
  void draw(RasterSurface &s, const RasterPipeline &p, int threads);

 private:
  std::vector<GrVertex> verts_;                // three per triangle
  std::vector<std::vector<uint32_t>> bins_;    // triangles touching each tile, in order
  std::vector<RasterSurface> buffers_;         // one tile's pixels per worker
};
