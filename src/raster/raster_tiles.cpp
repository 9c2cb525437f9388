// The thread pool and the tiled drawing of the waiting triangles.
#include "raster/raster_tiles.h"

#include <immintrin.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "raster/raster_span.h"

namespace {

// Threads that serve two kinds of work. A run: the caller and the first
// `threads - 1` of them take its jobs by an atomic counter until none are
// left, and the caller returns when all are done. A task: handed over to
// be done while the caller goes on, by the first `helpers` of them, until
// the caller finishes the tasks (taking those not yet taken itself). A
// thread that has done its part spins a little before it sleeps: a
// drawing hands out work many times in a row, and a wake-up through the
// kernel costs more than a short spin. Handing over a task takes no lock
// and wakes a thread only when one sleeps.
class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : threads_) t.join();
  }

  void run(int threads, int jobs, const std::function<void(int, int)> &job) {
    const int helpers = std::min(threads, jobs) - 1;
    if (helpers <= 0) {
      for (int i = 0; i < jobs; i++) job(i, 0);
      return;
    }
    start(helpers);
    job_ = &job;
    jobs_ = jobs;
    next_.store(0, std::memory_order_relaxed);
    running_.store(helpers, std::memory_order_relaxed);
    // The run's number and its helper count in one word, so that a helper
    // reads both of the same run; published after the rest.
    generation_++;
    state_.store(generation_ << 8 | uint64_t(helpers));
    wakeSleepers();
    take(0);
    waitUntil([this] { return running_.load(std::memory_order_acquire) == 0; });
    job_ = nullptr;
  }

  void post(int helpers, void (*fn)(void *), void *ctx) {
    const size_t at = posted_.load();
    if (helpers <= 0 || at == kTasks) return fn(ctx);  // no helper, or no room: done here
    start(helpers);
    tasks_[at] = {fn, ctx};
    taskHelpers_.store(helpers);
    pending_.fetch_add(1);
    posted_.store(at + 1);
    wakeSleepers();
  }

  void finish() {
    for (Task t; claim(&t);) done(t);
    waitUntil([this] { return pending_.load(std::memory_order_acquire) == 0; });
    // Nobody claims now (every task taken): the slots start afresh.
    posted_.store(0);
    claimed_.store(0);
  }

 private:
  static constexpr int kSpins = 4096;  // about 0.1 ms of pauses
  static constexpr size_t kTasks = 4096;
  struct Task {
    void (*fn)(void *);
    void *ctx;
  };

  // Starts the threads a run or task with that many helpers needs.
  void start(int helpers) {
    if (int(threads_.size()) >= helpers) return;
    std::lock_guard<std::mutex> lock(mutex_);
    while (int(threads_.size()) < helpers) {
      const int id = int(threads_.size()) + 1;
      threads_.emplace_back([this, id] { serve(id); });
    }
  }

  // A sleeping thread counts itself in sleepers_ before it looks for work
  // (the mutex held), and work is published before sleepers_ is read, so
  // either the thread sees the work or it is woken.
  void wakeSleepers() {
    if (sleepers_.load() == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    wake_.notify_all();
  }

  // Spins a while, then sleeps, until done() holds.
  template <typename Done>
  void waitUntil(Done done) {
    for (int spin = 0; spin < kSpins && !done(); spin++) _mm_pause();
    if (done()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, done);
  }

  void take(int worker) {
    for (int i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < jobs_;) (*job_)(i, worker);
  }

  bool claim(Task *t) {
    size_t at = claimed_.load();
    while (at < posted_.load())
      if (claimed_.compare_exchange_weak(at, at + 1)) {
        *t = tasks_[at];
        return true;
      }
    return false;
  }
  void done(const Task &t) {
    t.fn(t.ctx);
    if (pending_.fetch_sub(1) == 1) notifyFinished();
  }

  // The run helper `id` is to take part in, if it has not yet: its number.
  uint64_t due(int id, uint64_t seen) const {
    const uint64_t s = state_.load();
    return (s >> 8) != seen && id <= int(s & 255) ? s >> 8 : 0;
  }
  bool taskFor(int id) const { return claimed_.load() < posted_.load() && id <= taskHelpers_.load(); }

  void serve(int id) {
    uint64_t seen = 0;
    for (;;) {
      uint64_t run = due(id, seen);
      bool task = !run && taskFor(id);
      for (int spin = 0; spin < kSpins && !run && !task; spin++) {
        _mm_pause();
        run = due(id, seen);
        task = !run && taskFor(id);
      }
      if (!run && !task) {
        std::unique_lock<std::mutex> lock(mutex_);
        sleepers_.fetch_add(1);
        wake_.wait(lock, [&] { return quit_ || (run = due(id, seen)) != 0 || (task = taskFor(id)); });
        sleepers_.fetch_sub(1);
        if (quit_) return;
      }
      if (run) {
        seen = run;
        take(id);
        if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) notifyFinished();
      } else if (Task t; claim(&t)) {
        done(t);
      }
    }
  }

  void notifyFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;
  std::atomic<int> sleepers_{0};
  // The run.
  const std::function<void(int, int)> *job_ = nullptr;
  int jobs_ = 0;
  std::atomic<int> next_{0}, running_{0};
  uint64_t generation_ = 0;  // the last run's number (from 1)
  std::atomic<uint64_t> state_{0};
  // The tasks: slots claimed_ .. posted_ are still to be taken.
  Task tasks_[kTasks];
  std::atomic<size_t> posted_{0}, claimed_{0};
  std::atomic<int> pending_{0}, taskHelpers_{0};
  bool quit_ = false;
};

Pool &pool() {
  static Pool p;
  return p;
}

}  // namespace

int rasterMachineThreads() {
  // The affinity mask, in a set large enough for the machine (taskset and
  // container limits show only there; the processor count ignores them).
  for (int n = 1024; n <= (1 << 16); n *= 2) {
    cpu_set_t *set = CPU_ALLOC(size_t(n));
    if (!set) break;
    const size_t size = CPU_ALLOC_SIZE(size_t(n));
    CPU_ZERO_S(size, set);
    const bool got = sched_getaffinity(0, size, set) == 0;
    const int count = got ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got) return std::max(count, 1);
    if (errno != EINVAL) break;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? int(n) : 1;
}

// Some triangles of a batch (in submission order), their set-up for the
// whole picture, and their entries sorted by tile, each tile's in
// submission order: entries[start[t] .. start[t + 1]) for tile t.
struct RasterTiles::Share {
  std::vector<GrVertex> verts = std::vector<GrVertex>(3 * kRasterShareTriangles);
  int n = 0;
  const RasterTiles *tiles = nullptr;
  const RasterPipeline *pipeline = nullptr;
  RasterSetUpList list;
  std::vector<uint32_t> start, entries, place;
  std::vector<int16_t> reach;  // per entry: its first and last tile column and row

  // Sets up the triangles and sorts their entries into the tiles: each
  // entry's tiles counted, the counts summed into starts, then each entry
  // put in place.
  static void setUp(void *self) {
    Share &sh = *static_cast<Share *>(self);
    const RasterTiles &t = *sh.tiles;
    rasterSetUpAll(*sh.pipeline, t.width_, t.height_, sh.verts.data(), size_t(sh.n), sh.list);
    const size_t entries = sh.list.entries, tiles = t.tiles_.size(), cols = size_t(t.cols_);
    sh.start.assign(tiles + 1, 0);
    if (sh.reach.size() < 4 * entries) sh.reach.resize(4 * entries);
    size_t total = 0;
    for (size_t i = 0; i < entries; i++) {
      int x0, y0, x1, y1;
      rasterSetUpBox(sh.list, sh.list.order[i], &x0, &y0, &x1, &y1);
      int16_t *q = &sh.reach[4 * i];
      q[0] = int16_t(x0 / kRasterTileWidth), q[1] = int16_t(x1 / kRasterTileWidth);
      q[2] = int16_t(y0 / kRasterTileHeight), q[3] = int16_t(y1 / kRasterTileHeight);
      for (int ty = q[2]; ty <= q[3]; ty++)
        for (int tx = q[0]; tx <= q[1]; tx++) sh.start[size_t(ty) * cols + size_t(tx) + 1]++;
      total += size_t(q[1] - q[0] + 1) * size_t(q[3] - q[2] + 1);
    }
    for (size_t k = 0; k < tiles; k++) sh.start[k + 1] += sh.start[k];
    if (sh.entries.size() < total) sh.entries.resize(total);
    sh.place.assign(sh.start.begin(), sh.start.end() - 1);  // each tile's next place
    for (size_t i = 0; i < entries; i++) {
      const int16_t *q = &sh.reach[4 * i];
      for (int ty = q[2]; ty <= q[3]; ty++)
        for (int tx = q[0]; tx <= q[1]; tx++) sh.entries[sh.place[size_t(ty) * cols + size_t(tx)]++] = sh.list.order[i];
    }
  }
  bool reaches(int tile) const { return start[size_t(tile)] < start[size_t(tile) + 1]; }
};

struct RasterTiles::Batch {
  std::shared_ptr<const RasterPipeline> pipeline;
  std::vector<std::unique_ptr<Share>> shares;  // shares[0 .. used) hold the batch's triangles
  int used = 0;
};

// Drawings kept since the clear before the tiles are all stored.
static const size_t kMaxLog = 16;

RasterTiles::RasterTiles() = default;
RasterTiles::~RasterTiles() {
  if (posted_) pool().finish();
}

void RasterTiles::reset(int width, int height) {
  if (posted_) pool().finish();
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
  threads_ = std::clamp(threads, 1, kGrMaxThreads);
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
    Share &sh = *b.shares[size_t(b.used - 1)];
    sh.n = filled_;
    sh.tiles = this;
    sh.pipeline = pipeline_.get();
    pool().post(threads_ - 1, Share::setUp, &sh);
    posted_++;
  }
  if (b.used == int(b.shares.size())) b.shares.push_back(std::make_unique<Share>());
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
    const Share &sh = *b.shares[size_t(k)];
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
    Share &sh = *b.shares[size_t(b.used - 1)];
    sh.n = filled_;
    sh.tiles = this;
    sh.pipeline = pipeline_.get();
    Share::setUp(&sh);
    if (posted_) pool().finish();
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
  pool().run(threads_, int(tiles_.size()), [&](int tile, int worker) {
    drawTile(tile, blocks_[size_t(worker)], fresh, freshIndex, s, shown);
    rasterStreamDone();
  });
  allStored_ = std::all_of(tiles_.begin(), tiles_.end(), [](const Tile &t) { return t.stored; });
  if (allStored_) dropLog();
  if (log_.size() >= kMaxLog) resolve(s);
}

void RasterTiles::resolve(RasterSurface &s) {
  if (allStored_) return;
  ensureBlocks();
  pool().run(threads_, int(tiles_.size()), [&](int tile, int worker) {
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
