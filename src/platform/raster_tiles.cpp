// The thread pool and the tiled drawing of the waiting triangles.
#include "raster_tiles.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <immintrin.h>

#include "raster_span.h"

namespace {

// Threads that wait for a run, take its jobs by an atomic counter until
// none are left, and report back. Only the first `threads - 1` take part
// in a run, so one pool serves every thread count. A drawing is two runs
// one after the other (the set-up, then the tiles), so a thread that has
// finished one spins a little before it sleeps: a wake-up through the
// kernel costs more than that.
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
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (int(threads_.size()) < helpers) {
        const int id = int(threads_.size()) + 1;
        threads_.emplace_back([this, id] { serve(id); });
      }
      job_ = &job;
      jobs_ = jobs;
      next_.store(0, std::memory_order_relaxed);
      running_.store(helpers, std::memory_order_relaxed);
      // The run's number and its helper count in one word, so that a
      // helper reads both of the same run; published after the rest.
      generation_++;
      state_.store(generation_ << 8 | uint64_t(helpers), std::memory_order_release);
    }
    wake_.notify_all();
    take(0);
    for (int spin = 0; spin < kSpins && running_.load(std::memory_order_acquire) != 0; spin++) _mm_pause();
    if (running_.load(std::memory_order_acquire) != 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      finished_.wait(lock, [this] { return running_.load(std::memory_order_acquire) == 0; });
    }
    job_ = nullptr;
  }

 private:
  static constexpr int kSpins = 4096;  // about 0.1 ms of pauses

  void take(int worker) {
    for (int i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < jobs_;) (*job_)(i, worker);
  }

  // The run helper `id` is to take part in, if it has not yet: its number.
  uint64_t due(int id, uint64_t seen) const {
    const uint64_t s = state_.load(std::memory_order_acquire);
    return (s >> 8) != seen && id <= int(s & 255) ? s >> 8 : 0;
  }

  void serve(int id) {
    uint64_t seen = 0;
    for (;;) {
      uint64_t run = due(id, seen);
      for (int spin = 0; spin < kSpins && !run; spin++) {
        _mm_pause();
        run = due(id, seen);
      }
      if (!run) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return quit_ || (run = due(id, seen)) != 0; });
        if (quit_) return;
      }
      seen = run;
      take(id);
      if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.notify_one();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;
  const std::function<void(int, int)> *job_ = nullptr;
  int jobs_ = 0;
  std::atomic<int> next_{0}, running_{0};
  uint64_t generation_ = 0;  // the last run's number (from 1)
  std::atomic<uint64_t> state_{0};
  bool quit_ = false;
};

Pool &pool() {
  static Pool p;
  return p;
}

}  // namespace

void rasterRunJobs(int threads, int jobs, const std::function<void(int, int)> &job) {
  pool().run(threads, jobs, job);
}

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

void rasterClearThreads(RasterSurface &s, uint32_t color, uint8_t alpha, uint16_t depth, int threads) {
  // Stretches of a few hundred thousand pixels: below that a thread's
  // start costs more than it saves.
  const int parts = int(std::clamp<size_t>(s.color.size() / 262144, 1, size_t(std::max(threads, 1))));
  rasterRunJobs(parts, parts, [&](int part, int) { rasterClearPart(s, color, alpha, depth, part, parts); });
}

// One worker's share of a batch: its triangles set up, and their entries
// sorted by tile, each tile's in submission order (entries[start[t] ..
// start[t + 1]) for tile t).
struct Share {
  RasterSetUpList list;
  std::vector<uint32_t> start, entries, place;
  std::vector<int16_t> reach;  // per entry: first and last tile column and row
};

struct RasterTiles::Batch {
  std::shared_ptr<const RasterPipeline> pipeline;
  std::vector<Share> shares;
  int used = 0;
};

// Fewer triangles than this are set up by one worker: a share's start
// costs more than it saves.
static const size_t kShareTriangles = 256;
// Drawings kept since the clear before the tiles are all stored.
static const size_t kMaxLog = 16;

RasterTiles::RasterTiles() = default;
RasterTiles::~RasterTiles() = default;

void RasterTiles::reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  cols_ = (width_ + kRasterTileWidth - 1) / kRasterTileWidth;
  rows_ = (height_ + kRasterTileHeight - 1) / kRasterTileHeight;
  tiles_.assign(size_t(cols_) * size_t(rows_), Tile());
  allStored_ = true;
  waiting_ = 0;
  dropLog();
}

void RasterTiles::dropLog() {
  for (auto &b : log_) spare_.push_back(std::move(b));
  log_.clear();
}

void RasterTiles::ensureBlocks(int threads) {
  if (int(blocks_.size()) >= threads) return;
  blocks_.resize(size_t(threads));
  for (RasterSurface &b : blocks_)
    if (b.width == 0) b.resize(kRasterTileWidth, kRasterTileHeight);
}

void RasterTiles::grow() { verts_.resize(std::max<size_t>(3 * 1024, 2 * verts_.size())); }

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
    const Share &sh = b.shares[size_t(k)];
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

void RasterTiles::copyColor(int tile, const RasterSurface &s, const RasterShown &shown) const {
  const TileRect r = tileRect(tile, cols_, width_, height_);
  for (int i = 0; i < r.h; i++)
    rasterStream32(shown.pixels + size_t(r.top + i) * size_t(shown.pitch) + size_t(r.x0),
                   &s.color[size_t(r.top + i) * size_t(width_) + size_t(r.x0)], size_t(r.w));
}

// One tile of a drawing: its fresh triangles (those of `fresh`, the
// drawing's batch, log_[freshIndex]) drawn over what it holds, and its
// colour written where it is wanted.
void RasterTiles::drawTile(int tile, RasterSurface &block, const Batch *fresh, int freshIndex, RasterSurface &s,
                           const RasterShown &shown) {
  Tile &t = tiles_[size_t(tile)];
  bool touched = false;
  if (fresh)
    for (int k = 0; k < fresh->used && !touched; k++)
      touched = fresh->shares[size_t(k)].start[size_t(tile)] < fresh->shares[size_t(k)].start[size_t(tile) + 1];
  if (!touched) {
    if (t.colorInSurface) {
      if (shown.pixels) copyColor(tile, s, shown);
    } else if (t.batch < 0) {  // cleared, not drawn into since
      if (shown.pixels) {
        fillColor(tile, shown.pixels, shown.pitch);
      } else {
        fillColor(tile, s.color.data(), width_);
        t.colorInSurface = true;
      }
    } else {  // its colour went to a shown buffer only
      startBlock(tile, block, s);
      writeOut(tile, block, s.color.data(), width_, nullptr);
      if (shown.pixels) writeOut(tile, block, shown.pixels, shown.pitch, nullptr);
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
    if (shown.pixels) writeOut(tile, block, shown.pixels, shown.pitch, nullptr);
    t = Tile{true, true, -1};
  } else if (shown.pixels) {
    writeOut(tile, block, shown.pixels, shown.pitch, nullptr);
    t = Tile{false, false, freshIndex};
  } else {
    writeOut(tile, block, s.color.data(), width_, nullptr);
    t = Tile{false, true, freshIndex};
  }
}

void RasterTiles::draw(const std::shared_ptr<const RasterPipeline> &p, int threads, RasterSurface &s,
                       const RasterShown &shown) {
  if (tiles_.empty()) {
    waiting_ = 0;
    return;
  }
  threads = std::clamp(threads, 1, kGrMaxThreads);
  if (waiting_ == 0 && !shown.pixels &&
      std::all_of(tiles_.begin(), tiles_.end(), [](const Tile &t) { return t.colorInSurface; }))
    return;
  ensureBlocks(threads);
  Batch *fresh = nullptr;
  int freshIndex = -1;
  if (waiting_ > 0) {
    if (spare_.empty()) spare_.push_back(std::make_unique<Batch>());
    log_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    fresh = log_.back().get();
    freshIndex = int(log_.size()) - 1;
    fresh->pipeline = p;
    const size_t n = waiting_;
    fresh->used = int(std::clamp<size_t>(n / kShareTriangles, 1, size_t(threads)));
    if (fresh->shares.size() < size_t(fresh->used)) fresh->shares.resize(size_t(fresh->used));
    const size_t tiles = tiles_.size();
    rasterRunJobs(threads, fresh->used, [&](int k, int) {
      Share &sh = fresh->shares[size_t(k)];
      const size_t from = n * size_t(k) / size_t(fresh->used), to = n * size_t(k + 1) / size_t(fresh->used);
      rasterSetUpAll(*p, width_, height_, &verts_[3 * from], to - from, sh.list);
      // Sorted into the tiles by counting: each entry's tiles counted,
      // the counts summed into starts, then each entry put in place.
      const size_t entries = sh.list.entries;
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
          for (int tx = q[0]; tx <= q[1]; tx++) sh.start[size_t(ty) * size_t(cols_) + size_t(tx) + 1]++;
        total += size_t(q[1] - q[0] + 1) * size_t(q[3] - q[2] + 1);
      }
      for (size_t t = 0; t < tiles; t++) sh.start[t + 1] += sh.start[t];
      if (sh.entries.size() < total) sh.entries.resize(total);
      // Each tile's next place, counted up from its start.
      sh.place.assign(sh.start.begin(), sh.start.end() - 1);
      for (size_t i = 0; i < entries; i++) {
        const int16_t *q = &sh.reach[4 * i];
        for (int ty = q[2]; ty <= q[3]; ty++)
          for (int tx = q[0]; tx <= q[1]; tx++)
            sh.entries[sh.place[size_t(ty) * size_t(cols_) + size_t(tx)]++] = sh.list.order[i];
      }
    });
    waiting_ = 0;
  }
  rasterRunJobs(threads, int(tiles_.size()), [&](int tile, int worker) {
    drawTile(tile, blocks_[size_t(worker)], fresh, freshIndex, s, shown);
    rasterStreamDone();
  });
  allStored_ = std::all_of(tiles_.begin(), tiles_.end(), [](const Tile &t) { return t.stored; });
  if (allStored_) dropLog();
  if (log_.size() >= kMaxLog) resolve(s, threads);
}

void RasterTiles::resolve(RasterSurface &s, int threads) {
  if (allStored_) return;
  threads = std::clamp(threads, 1, kGrMaxThreads);
  ensureBlocks(threads);
  rasterRunJobs(threads, int(tiles_.size()), [&](int tile, int worker) {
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
