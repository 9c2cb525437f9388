// The binning of triangles into tiles.
#include "raster/raster_bins.h"

// Each entry's tiles counted, the counts summed into starts, then each
// entry put in place.
void RasterShare::setUp(void *self) {
  RasterShare &sh = *static_cast<RasterShare *>(self);
  rasterSetUpAll(*sh.pipeline, sh.width, sh.height, sh.verts.data(), size_t(sh.n), sh.list);
  const size_t cols = size_t((sh.width + kRasterTileWidth - 1) / kRasterTileWidth);
  const size_t rows = size_t((sh.height + kRasterTileHeight - 1) / kRasterTileHeight);
  const size_t entries = sh.list.entries, tiles = cols * rows;
  // One slot more than there are tiles: tile t is counted in slot t + 1, so that the running sum
  // below leaves its first place in slot t.
  sh.start.assign(tiles + 1, 0);
  if (sh.reach.size() < 4 * entries) sh.reach.resize(4 * entries);
  size_t total = 0;
  for (size_t i = 0; i < entries; i++) {
    int x0, y0, x1, y1;
    rasterSetUpBox(sh.list, sh.list.order[i], &x0, &y0, &x1, &y1);
    int16_t *q = &sh.reach[4 * i];
    // The box's ends are inclusive, so the last tile is too, hence the <= and the + 1 below.
    q[0] = int16_t(x0 / kRasterTileWidth), q[1] = int16_t(x1 / kRasterTileWidth);
    q[2] = int16_t(y0 / kRasterTileHeight), q[3] = int16_t(y1 / kRasterTileHeight);
    for (int ty = q[2]; ty <= q[3]; ty++)
      for (int tx = q[0]; tx <= q[1]; tx++) sh.start[size_t(ty) * cols + size_t(tx) + 1]++;
    total += size_t(q[1] - q[0] + 1) * size_t(q[3] - q[2] + 1);
  }
  // Counts 2, 0, 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5: tile 1 is empty, its start equal to
  // the next.
  for (size_t k = 0; k < tiles; k++) sh.start[k + 1] += sh.start[k];
  // Only ever grown, so a reused share may hold old entries past total; start bounds the valid
  // ones.
  if (sh.entries.size() < total) sh.entries.resize(total);
  sh.place.assign(sh.start.begin(), sh.start.end() - 1);  // each tile's next place
  // Going through the entries in list order again keeps each tile's in submission order.
  for (size_t i = 0; i < entries; i++) {
    const int16_t *q = &sh.reach[4 * i];
    for (int ty = q[2]; ty <= q[3]; ty++)
      for (int tx = q[0]; tx <= q[1]; tx++) sh.entries[sh.place[size_t(ty) * cols + size_t(tx)]++] = sh.list.order[i];
  }
}
