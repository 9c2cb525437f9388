// The drawing of the tiles: the waiting triangles handed to the pool in
// shares, and each tile drawn from them by one thread.
#include "raster/raster_tiles.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "raster/raster_bins.h"
#include "raster/raster_pool.h"
#include "raster/raster_span.h"

struct RasterTiles::Batch {
  std::shared_ptr<const RasterPipeline> pipeline;
  std::vector<std::unique_ptr<RasterShare>> shares;  // shares[0 .. used) hold the batch's triangles
  int used = 0;
};

// The open batch as the workers draw ahead from it, its first
// kRasterAheadShares shares.
struct RasterTiles::AheadShare {
  RasterTiles *tiles;
  int index;  // the share's number in the batch
};
struct RasterTiles::Ahead {
  static constexpr int kShares = kRasterAheadShares;
  Ahead() {
    for (std::atomic<bool> &f : setUp) f.store(false, std::memory_order_relaxed);
  }
  // Written by the caller before the share's set-up is posted; the
  // workers read a share only through these, never through the batch's
  // vector, which grows as shares open.
  RasterShare *shares[kShares] = {};
  AheadShare tasks[kShares] = {};
  std::atomic<bool> setUp[kShares];  // the share's set-up is done
  std::atomic<int> ready{0};         // shares 0 .. ready are set up
  std::atomic<bool> stop{false};     // the picture is needed: no more tiles ahead
  std::atomic<uint32_t> cursor{0};   // the tile a worker looks at next, modulo the tiles
  std::atomic<int> drawn{0};         // tiles drawn ahead in the batch
  // Per tile: the shares from the first drawn into the surface, times 2,
  // plus 1 while a thread draws it.
  std::unique_ptr<std::atomic<uint32_t>[]> progress;
  size_t tiles = 0;
  int posted = 0;  // shares handed over to be drawn ahead (the caller's)
};

RasterTiles::RasterTiles() = default;
RasterTiles::~RasterTiles() {
  if (!posted_) return;
  stopAhead();
  rasterPool().finish();
}

void RasterTiles::drawAhead(RasterSurface *s) { aheadSurface_ = s; }

int RasterTiles::tilesDrawnAhead() const { return ahead_ ? ahead_->drawn.load() : 0; }

// Forgets the waiting triangles; any drawn ahead stay in the surface.
void RasterTiles::reset(int width, int height) {
  if (posted_) {
    stopAhead();
    rasterPool().finish();
  }
  aheadOpen_ = false;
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
#ifdef __SSE2__
  _mm_sfence();  // the streamed vertices before the share's hand-over
#endif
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
  if (!fill_) {
    b.pipeline = pipeline_;
    openAhead();
  } else {
    RasterShare &sh = *b.shares[size_t(b.used - 1)];
    aim(sh);
    if (aheadOpen_ && ahead_->posted < Ahead::kShares) {
      // Its set-up, then tiles drawn ahead.
      Ahead &a = *ahead_;
      const int k = a.posted++;
      a.shares[k] = &sh;
      a.tasks[k] = AheadShare{this, k};
      rasterPool().post(threads_ - 1, setUpAndDrawAhead, &a.tasks[k]);
    } else {
      rasterPool().post(threads_ - 1, RasterShare::setUp, &sh);
    }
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

// A new batch opens: it is drawn ahead where there are workers and a
// surface for it. No task of an earlier batch runs any more.
void RasterTiles::openAhead() {
  aheadOpen_ = aheadSurface_ && threads_ > 1 && !tiles_.empty();
  shareTriangles_ = aheadOpen_ ? kRasterAheadShareTriangles : kRasterShareTriangles;
  if (!aheadOpen_) return;
  if (!ahead_) ahead_ = std::make_unique<Ahead>();
  Ahead &a = *ahead_;
  if (a.tiles != tiles_.size()) {
    a.tiles = tiles_.size();
    a.progress = std::make_unique<std::atomic<uint32_t>[]>(a.tiles);
  }
  for (size_t t = 0; t < a.tiles; t++) a.progress[t].store(0, std::memory_order_relaxed);
  for (int k = 0; k < a.posted; k++) a.setUp[k].store(false, std::memory_order_relaxed);
  a.posted = 0;
  a.ready.store(0, std::memory_order_relaxed);
  a.stop.store(false, std::memory_order_relaxed);
  a.cursor.store(0, std::memory_order_relaxed);
  a.drawn.store(0, std::memory_order_relaxed);
}

// The picture is needed and every share is handed over: a worker starts
// no more tiles ahead (those it draws it finishes), since the drawing of
// every tile follows at once.
void RasterTiles::stopAhead() {
  if (aheadOpen_) ahead_->stop.store(true, std::memory_order_relaxed);
}

// The pool runs each task once, so each share is set up once, and its
// flag says when.
void RasterTiles::setUpAndDrawAhead(void *aheadShare) {
  const AheadShare &task = *static_cast<const AheadShare *>(aheadShare);
  Ahead &a = *task.tiles->ahead_;
  RasterShare::setUp(a.shares[task.index]);
  a.setUp[task.index].store(true, std::memory_order_release);
  // ready moves past every set-up share in a row from it, whichever
  // thread set them up.
  int r = a.ready.load(std::memory_order_acquire);
  while (r < Ahead::kShares && a.setUp[r].load(std::memory_order_acquire))
    if (a.ready.compare_exchange_weak(r, r + 1, std::memory_order_acq_rel)) r++;
  task.tiles->drawTilesAhead();
}

// A thread's block for drawing ahead, its own as a run's blocks are.
static RasterSurface &aheadBlock() {
  thread_local RasterSurface block;
  if (block.width == 0) block.resize(kRasterTileWidth, kRasterTileHeight);
  return block;
}

// Draws tiles ahead until the picture is needed or a whole round of the
// tiles finds none to draw; the threads drawing ahead go round the tiles
// together, each taking the next.
void RasterTiles::drawTilesAhead() {
  Ahead &a = *ahead_;
  RasterSurface &block = aheadBlock();
  const uint32_t tiles = uint32_t(a.tiles);
  for (uint32_t idle = 0; idle < tiles && !a.stop.load(std::memory_order_relaxed);) {
    const int ready = a.ready.load(std::memory_order_acquire);
    const int tile = int(a.cursor.fetch_add(1, std::memory_order_relaxed) % tiles);
    idle = drawTileAhead(tile, ready, block) ? 0 : idle + 1;
  }
}

// Why each tile is drawn by one thread at a time, every share's triangles
// once and after the share before, and none left out: a thread draws tile
// t only after its swap moved progress[t] from 2d (shares 0 .. d in the
// surface, no one drawing) to 2d + 1; a swap succeeds only on that very
// word, so while one thread holds the tile every other thread's swap
// fails. It draws shares d .. ready (set up, as ready was read after their
// set-up) over what shares 0 .. d left in the surface, and only then frees
// the tile by storing 2 * ready, with release, so the next thread to take
// it (acquire) finds those pixels in the surface and begins at ready. d
// only grows (a thread draws only when ready is past d), so the word never
// comes back to a value a held-up thread read before. draw() runs after
// every task of the batch has ended and draws each tile on from its d, the
// shares it has not had, so no share is drawn twice into it or skipped.
bool RasterTiles::drawTileAhead(int tile, int ready, RasterSurface &block) {
  Ahead &a = *ahead_;
  std::atomic<uint32_t> &progress = a.progress[size_t(tile)];
  uint32_t v = progress.load(std::memory_order_acquire);
  if (v & 1) return false;  // another thread draws it
  const int from = int(v >> 1);
  uint32_t waiting = 0;
  for (int k = from; k < ready; k++) waiting += a.shares[k]->entriesOf(tile);
  const bool movedOn = ready > 0 && !a.shares[ready - 1]->reaches(tile);
  if (waiting == 0 || (!movedOn && waiting < kRasterAheadEntries)) return false;
  rasterPoolHoldClaim();
  if (!progress.compare_exchange_strong(v, v | 1, std::memory_order_acquire)) return false;
  RasterSurface &s = *aheadSurface_;
  if (from == 0)
    startBlock(tile, block, s);
  else
    loadBlock(tile, block, s);
  const RasterClip clip = tileRect(tile, cols_, width_, height_).clip();
  for (int k = from; k < ready; k++) {
    const RasterShare &sh = *a.shares[k];
    for (uint32_t i = sh.start[size_t(tile)]; i < sh.start[size_t(tile) + 1]; i++)
      rasterDrawSetUp(block, *sh.pipeline, sh.list, sh.entries[i], clip);
  }
  writeOut(tile, block, s.color.data(), width_, s.depth.data());
  rasterStreamDone();
  a.drawn.fetch_add(1, std::memory_order_relaxed);
  progress.store(uint32_t(ready) << 1, std::memory_order_release);
  return true;
}

// The shares of the fresh batch a tile has in the surface from drawing
// ahead (read when no task runs).
int RasterTiles::drawnAhead(int tile) const {
  return aheadOpen_ ? int(ahead_->progress[size_t(tile)].load(std::memory_order_relaxed) >> 1) : 0;
}

// The tile's colour and depth from the surface.
void RasterTiles::loadBlock(int tile, RasterSurface &block, const RasterSurface &s) const {
  const TileRect r = tileRect(tile, cols_, width_, height_);
  for (int i = 0; i < r.h; i++) {
    const size_t from = size_t(r.top + i) * size_t(width_) + size_t(r.x0);
    std::memcpy(&block.color[blockRow(r, i)], &s.color[from], size_t(r.w) * 4);
    std::memcpy(&block.depth[blockRow(r, i)], &s.depth[from], size_t(r.w) * 4);
  }
}

void RasterTiles::startBlock(int tile, RasterSurface &block, const RasterSurface &s) const {
  const TileRect r = tileRect(tile, cols_, width_, height_);
  const Tile &t = tiles_[size_t(tile)];
  if (t.stored) return loadBlock(tile, block, s);
  const size_t first = blockRow(r, 0), n = size_t(r.h) * kRasterTileWidth;
  rasterFill32(block.color.data() + first, n, clearColor_);
  rasterFill32(reinterpret_cast<uint32_t *>(block.depth.data()) + first, n, uint32_t(clearDepth_));
  if (t.batch >= 0) drawBatch(tile, block, *log_[size_t(t.batch)], 0);
}

// The tile's triangles of the batch's shares from fromShare on.
void RasterTiles::drawBatch(int tile, RasterSurface &block, const Batch &b, int fromShare) const {
  const RasterClip clip = tileRect(tile, cols_, width_, height_).clip();
  const RasterPipeline &p = *b.pipeline;
  for (int k = fromShare; k < b.used; k++) {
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
// drawing's batch, log_[freshIndex]) drawn over what it holds, from the
// first share not drawn ahead, and its colour written where it is wanted.
void RasterTiles::drawTile(int tile, RasterSurface &block, const Batch *fresh, int freshIndex, RasterSurface &s,
                           const RasterShown &shown) {
  Tile &t = tiles_[size_t(tile)];
  const int ahead = fresh ? drawnAhead(tile) : 0;
  bool touched = false;
  if (fresh)
    for (int k = ahead; k < fresh->used && !touched; k++) touched = fresh->shares[size_t(k)]->reaches(tile);
  if (!touched && ahead > 0) {
    // Drawn ahead to its last triangle: the surface holds it, colour and depth.
    if (shown.pixels) copyColor(tile, s, shown);
    t = Tile{true, true, -1};
    return;
  }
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
  if (ahead > 0)
    loadBlock(tile, block, s);
  else
    startBlock(tile, block, s);
  drawBatch(tile, block, *fresh, ahead);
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
    stopAhead();
    if (posted_) rasterPool().finish();
    fill_ = nullptr;
    filled_ = 0;
    posted_ = 0;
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
  aheadOpen_ = false;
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
