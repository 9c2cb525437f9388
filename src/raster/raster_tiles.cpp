// The drawing of the tiles: the waiting triangles handed to the pool in
// shares, and each tile drawn from them by one thread.
#include "raster/raster_tiles.h"

#include <algorithm>
#include <cstring>

#include "raster/raster_bins.h"
#include "raster/raster_pool.h"
#include "raster/raster_span.h"

struct RasterTiles::Batch {
  std::shared_ptr<const RasterPipeline> pipeline;
  std::vector<std::unique_ptr<RasterShare>> shares;  // shares[0 .. used) hold the batch's triangles
  int used = 0;
};

RasterTiles::RasterTiles() = default;
RasterTiles::~RasterTiles() {
  if (posted_) rasterPool().finish();
}

void RasterTiles::reset(int width, int height) {
  if (posted_) rasterPool().finish();
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  cols_ = (width_ + kRasterTileWidth - 1) / kRasterTileWidth;
  rows_ = (height_ + kRasterTileHeight - 1) / kRasterTileHeight;
  tiles_.assign(size_t(cols_) * size_t(rows_), Tile());
  allStored_ = true;
  if (open_) open_->used = 0;
  fill_ = nullptr;
  filled_ = 0;
  posted_ = 0;
  dropLog();
}

void RasterTiles::use(std::shared_ptr<const RasterPipeline> p, int threads) {
  pipeline_ = std::move(p);
  threads_ = std::clamp(threads, 1, kRasterMaxThreads);
}

void RasterTiles::dropLog() {
  for (auto &b : log_) spare_.push_back(std::move(b));
  log_.clear();
}

void RasterTiles::ensureBlocks() {
  if (int(blocks_.size()) >= threads_) return;
  blocks_.resize(size_t(threads_));
  for (RasterSurface &b : blocks_)
    if (b.width == 0) b.resize(kRasterTileWidth, kRasterTileHeight);
}

// The open share's triangles, for this picture and pipeline.
void RasterTiles::aim(RasterShare &sh) const {
  sh.n = filled_;
  sh.width = width_;
  sh.height = height_;
  sh.pipeline = pipeline_.get();
}

// The open share is full (or there is none yet): its set-up goes to a
// worker, and the next one opens.
void RasterTiles::nextShare() {
  if (!open_) {
    if (spare_.empty()) spare_.push_back(std::make_unique<Batch>());
    open_ = std::move(spare_.back());
    spare_.pop_back();
    open_->used = 0;
  }
  Batch &b = *open_;
  if (fill_) {
    RasterShare &sh = *b.shares[size_t(b.used - 1)];
    aim(sh);
    rasterPool().post(threads_ - 1, RasterShare::setUp, &sh);
    posted_++;
  }
  if (b.used == int(b.shares.size())) b.shares.push_back(std::make_unique<RasterShare>());
  fill_ = b.shares[size_t(b.used++)]->verts.data();
  filled_ = 0;
}

void RasterTiles::clear(uint32_t color, int32_t depth) {
  clearColor_ = color;
  clearDepth_ = depth;
  for (Tile &t : tiles_) t = Tile{false, false, -1};
  allStored_ = tiles_.empty();
  dropLog();
}

// A tile's rectangle of the picture, and where its rows lie: surface rows
// run from the top, so the tile's top row (picture row y0 + h - 1) comes
// first, at row `top` of the surface and row kRasterTileHeight - h of a
// block.
struct TileRect {
  int x0, y0, w, h, top;
  RasterClip clip() const { return RasterClip{x0, y0, x0 + w, y0 + h, x0, y0}; }
};
static TileRect tileRect(int tile, int cols, int width, int height) {
  TileRect r;
  r.x0 = (tile % cols) * kRasterTileWidth;
  r.y0 = (tile / cols) * kRasterTileHeight;
  r.w = std::min(kRasterTileWidth, width - r.x0);
  r.h = std::min(kRasterTileHeight, height - r.y0);
  r.top = height - r.y0 - r.h;
  return r;
}
static size_t blockRow(const TileRect &r, int i) { return size_t(kRasterTileHeight - r.h + i) * kRasterTileWidth; }

void RasterTiles::startBlock(int tile, RasterSurface &block, const RasterSurface &s) const {
  const TileRect r = tileRect(tile, cols_, width_, height_);
  const Tile &t = tiles_[size_t(tile)];
  if (t.stored) {
    for (int i = 0; i < r.h; i++) {
      const size_t from = size_t(r.top + i) * size_t(width_) + size_t(r.x0);
      std::memcpy(&block.color[blockRow(r, i)], &s.color[from], size_t(r.w) * 4);
      std::memcpy(&block.depth[blockRow(r, i)], &s.depth[from], size_t(r.w) * 4);
    }
    return;
  }
  const size_t first = blockRow(r, 0), n = size_t(r.h) * kRasterTileWidth;
  rasterFill32(block.color.data() + first, n, clearColor_);
  rasterFill32(reinterpret_cast<uint32_t *>(block.depth.data()) + first, n, uint32_t(clearDepth_));
  if (t.batch >= 0) drawBatch(tile, block, *log_[size_t(t.batch)]);
}

void RasterTiles::drawBatch(int tile, RasterSurface &block, const Batch &b) const {
  const RasterClip clip = tileRect(tile, cols_, width_, height_).clip();
  const RasterPipeline &p = *b.pipeline;
  for (int k = 0; k < b.used; k++) {
    const RasterShare &sh = *b.shares[size_t(k)];
    for (uint32_t i = sh.start[size_t(tile)]; i < sh.start[size_t(tile) + 1]; i++)
      rasterDrawSetUp(block, p, sh.list, sh.entries[i], clip);
  }
}

void RasterTiles::writeOut(int tile, const RasterSurface &block, uint32_t *color, int pitch, int32_t *depth) const {
  const TileRect r = tileRect(tile, cols_, width_, height_);
  for (int i = 0; i < r.h; i++) {
    const size_t at = size_t(r.top + i) * size_t(pitch) + size_t(r.x0);
    rasterStream32(color + at, &block.color[blockRow(r, i)], size_t(r.w));
    if (depth) std::memcpy(depth + size_t(r.top + i) * size_t(width_) + size_t(r.x0), &block.depth[blockRow(r, i)],
                           size_t(r.w) * 4);
  }
}

void RasterTiles::fillColor(int tile, uint32_t *color, int pitch) const {
  const TileRect r = tileRect(tile, cols_, width_, height_);
  for (int i = 0; i < r.h; i++)
    rasterStreamFill32(color + size_t(r.top + i) * size_t(pitch) + size_t(r.x0), size_t(r.w), clearColor_);
}

// Into a shown buffer: a row as it is, or in the board's look.
static void showRow(const RasterShown &shown, const TileRect &r, int i, const uint32_t *from) {
  uint32_t *to = shown.pixels + size_t(r.top + i) * size_t(shown.pitch) + size_t(r.x0);
  if (shown.boardLook)
    rasterBoardLook(to, from, size_t(r.w), r.x0, r.top + i);
  else
    rasterStream32(to, from, size_t(r.w));
}

void RasterTiles::writeShown(int tile, const RasterSurface &block, const RasterShown &shown) const {
  const TileRect r = tileRect(tile, cols_, width_, height_);
  for (int i = 0; i < r.h; i++) showRow(shown, r, i, &block.color[blockRow(r, i)]);
}

void RasterTiles::fillShown(int tile, const RasterShown &shown) const {
  const TileRect r = tileRect(tile, cols_, width_, height_);
  if (!shown.boardLook) return fillColor(tile, shown.pixels, shown.pitch);
  uint32_t row[kRasterTileWidth];
  std::fill(row, row + r.w, clearColor_);
  for (int i = 0; i < r.h; i++) showRow(shown, r, i, row);
}

void RasterTiles::copyColor(int tile, const RasterSurface &s, const RasterShown &shown) const {
  const TileRect r = tileRect(tile, cols_, width_, height_);
  for (int i = 0; i < r.h; i++) showRow(shown, r, i, &s.color[size_t(r.top + i) * size_t(width_) + size_t(r.x0)]);
}

// One tile of a drawing: its fresh triangles (those of `fresh`, the
// drawing's batch, log_[freshIndex]) drawn over what it holds, and its
// colour written where it is wanted.
void RasterTiles::drawTile(int tile, RasterSurface &block, const Batch *fresh, int freshIndex, RasterSurface &s,
                           const RasterShown &shown) {
  Tile &t = tiles_[size_t(tile)];
  bool touched = false;
  if (fresh)
    for (int k = 0; k < fresh->used && !touched; k++) touched = fresh->shares[size_t(k)]->reaches(tile);
  if (!touched) {
    if (t.colorInSurface) {
      if (shown.pixels) copyColor(tile, s, shown);
    } else if (t.batch < 0) {  // cleared, not drawn into since
      if (shown.pixels) {
        fillShown(tile, shown);
      } else {
        fillColor(tile, s.color.data(), width_);
        t.colorInSurface = true;
      }
    } else {  // its colour went to a shown buffer only
      startBlock(tile, block, s);
      writeOut(tile, block, s.color.data(), width_, nullptr);
      if (shown.pixels) writeShown(tile, block, shown);
      t.colorInSurface = true;
    }
    return;
  }
  startBlock(tile, block, s);
  drawBatch(tile, block, *fresh);
  if (t.stored || t.batch >= 0) {
    // Drawn into before since the clear: more may come, so it keeps its
    // depth from now on.
    writeOut(tile, block, s.color.data(), width_, s.depth.data());
    if (shown.pixels) writeShown(tile, block, shown);
    t = Tile{true, true, -1};
  } else if (shown.pixels) {
    writeShown(tile, block, shown);
    t = Tile{false, false, freshIndex};
  } else {
    writeOut(tile, block, s.color.data(), width_, nullptr);
    t = Tile{false, true, freshIndex};
  }
}

void RasterTiles::draw(RasterSurface &s, const RasterShown &shown) {
  if (!waiting() && !shown.pixels &&
      std::all_of(tiles_.begin(), tiles_.end(), [](const Tile &t) { return t.colorInSurface; }))
    return;
  Batch *fresh = nullptr;
  int freshIndex = -1;
  if (waiting()) {
    // The last share's set-up is the caller's, with those not yet taken.
    Batch &b = *open_;
    RasterShare &sh = *b.shares[size_t(b.used - 1)];
    aim(sh);
    RasterShare::setUp(&sh);
    if (posted_) rasterPool().finish();
    fill_ = nullptr;
    filled_ = 0;
    posted_ = 0;
    b.pipeline = pipeline_;
    if (tiles_.empty()) {
      b.used = 0;
    } else {
      log_.push_back(std::move(open_));
      fresh = log_.back().get();
      freshIndex = int(log_.size()) - 1;
    }
  }
  if (tiles_.empty()) return;
  ensureBlocks();
  rasterPool().run(threads_, int(tiles_.size()), [&](int tile, int worker) {
    drawTile(tile, blocks_[size_t(worker)], fresh, freshIndex, s, shown);
    rasterStreamDone();
  });
  allStored_ = std::all_of(tiles_.begin(), tiles_.end(), [](const Tile &t) { return t.stored; });
  if (allStored_) dropLog();
  if (log_.size() >= kRasterKeptDrawings) resolve(s);
}

void RasterTiles::resolve(RasterSurface &s) {
  if (allStored_) return;
  ensureBlocks();
  rasterPool().run(threads_, int(tiles_.size()), [&](int tile, int worker) {
    Tile &t = tiles_[size_t(tile)];
    if (t.stored) return;
    RasterSurface &block = blocks_[size_t(worker)];
    startBlock(tile, block, s);
    writeOut(tile, block, s.color.data(), width_, s.depth.data());
    rasterStreamDone();
    t = Tile{true, true, -1};
  });
  allStored_ = true;
  dropLog();
}
