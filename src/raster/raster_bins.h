// The binning of a drawing's triangles into the tiles (raster_tiles.h): a
// share of them set up for the whole picture and its entries sorted by
// tile. Only raster_tiles.cpp and raster_bins.cpp include this.
#pragma once
#include <cstdint>
#include <vector>

#include "raster/raster_span.h"
#include "raster/raster_tiles.h"

// Some triangles of a drawing (in submission order), their set-up for the
// whole width x height picture, and their entries sorted by tile, each
// tile's in submission order: entries[start[t] .. start[t + 1]) for tile
// t, the tiles numbered along the rows from the lower left.
struct RasterShare {
  std::vector<RasterVertex> verts = std::vector<RasterVertex>(3 * kRasterShareTriangles);
  int n = 0;  // triangles in verts
  int width = 0, height = 0;
  const RasterPipeline *pipeline = nullptr;
  RasterSetUpList list;
  std::vector<uint32_t> start, entries, place;
  std::vector<int16_t> reach;  // per entry: its first and last tile column and row

  // Sets up the triangles and sorts their entries into the tiles (self is
  // the share: a task for the pool).
  static void setUp(void *self);
  bool reaches(int tile) const { return start[size_t(tile)] < start[size_t(tile) + 1]; }
  uint32_t entriesOf(int tile) const { return start[size_t(tile) + 1] - start[size_t(tile)]; }
};
