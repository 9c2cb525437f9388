// The thread pool and the tiled drawing of a batch of triangles.
#include "raster_tiles.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Threads that wait for a run, take its jobs by an atomic counter until
// none are left, and report back. Only the first `threads - 1` take part
// in a run, so one pool serves every thread count.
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
    std::unique_lock<std::mutex> lock(mutex_);
    while (int(threads_.size()) < helpers) {
      const int id = int(threads_.size()) + 1;
      threads_.emplace_back([this, id] { serve(id); });
    }
    job_ = &job;
    jobs_ = jobs;
    next_.store(0);
    helpers_ = helpers;
    running_ = helpers;
    generation_++;
    lock.unlock();
    wake_.notify_all();
    take(0);
    lock.lock();
    finished_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
  }

 private:
  void take(int worker) {
    for (int i; (i = next_.fetch_add(1)) < jobs_;) (*job_)(i, worker);
  }

  void serve(int id) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || (generation_ != seen && id <= helpers_); });
      if (quit_) return;
      seen = generation_;
      lock.unlock();
      take(id);
      lock.lock();
      if (--running_ == 0) finished_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;
  const std::function<void(int, int)> *job_ = nullptr;
  int jobs_ = 0, helpers_ = 0, running_ = 0;
  std::atomic<int> next_{0};
  uint64_t generation_ = 0;
  bool quit_ = false;
};

Pool &pool() {
  static Pool p;
  return p;
}

// The picture's pixel range [lo, hi) a triangle's vertices can reach on
// one axis, limited to [0, size): a pixel either side of the vertices'
// extremes, which covers every centre the fill rule can take. Empty (lo
// >= hi) for a non-finite coordinate, which the set-up drops anyway.
void reach(float a, float b, float c, int size, int &lo, int &hi) {
  const float mn = std::min({a, b, c}), mx = std::max({a, b, c});
  if (!(mn <= mx)) {  // a NaN
    lo = hi = 0;
    return;
  }
  lo = int(std::clamp(std::floor(mn) - 1.0f, 0.0f, float(size)));
  hi = int(std::clamp(std::ceil(mx) + 2.0f, 0.0f, float(size)));
}

}  // namespace

void rasterRunJobs(int threads, int jobs, const std::function<void(int, int)> &job) {
  pool().run(threads, jobs, job);
}

int rasterMachineThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? int(n) : 1;
}

void rasterClearThreads(RasterSurface &s, uint32_t color, uint8_t alpha, uint16_t depth, int threads) {
  // Stretches of a few hundred thousand pixels: below that a thread's
  // start costs more than it saves.
  const int parts = int(std::clamp<size_t>(s.color.size() / 262144, 1, size_t(std::max(threads, 1))));
  rasterRunJobs(parts, parts, [&](int part, int) { rasterClearPart(s, color, alpha, depth, part, parts); });
}

void RasterBatch::add(const GrVertex &a, const GrVertex &b, const GrVertex &c) {
  verts_.push_back(a);
  verts_.push_back(b);
  verts_.push_back(c);
}

void RasterBatch::draw(RasterSurface &s, const RasterPipeline &p, int threads) {
  const size_t n = triangles();
  if (n == 0) return;
  if (threads <= 1 || s.width <= 0 || s.height <= 0) {
    for (size_t i = 0; i < n; i++) rasterTriangle(s, p, verts_[3 * i], verts_[3 * i + 1], verts_[3 * i + 2]);
    verts_.clear();
    return;
  }
  const int cols = (s.width + kRasterTileWidth - 1) / kRasterTileWidth;
  const int rows = (s.height + kRasterTileHeight - 1) / kRasterTileHeight;
  bins_.resize(size_t(cols) * size_t(rows));
  for (auto &b : bins_) b.clear();
  for (size_t i = 0; i < n; i++) {
    const GrVertex *v = &verts_[3 * i];
    int x0, x1, y0, y1;
    reach(v[0].x, v[1].x, v[2].x, s.width, x0, x1);
    reach(v[0].y, v[1].y, v[2].y, s.height, y0, y1);
    if (x0 >= x1 || y0 >= y1) continue;
    for (int ty = y0 / kRasterTileHeight; ty <= (y1 - 1) / kRasterTileHeight; ty++)
      for (int tx = x0 / kRasterTileWidth; tx <= (x1 - 1) / kRasterTileWidth; tx++)
        bins_[size_t(ty) * size_t(cols) + size_t(tx)].push_back(uint32_t(i));
  }
  buffers_.resize(size_t(threads));
  RasterWindow win;
  win.pictureWidth = s.width;
  win.pictureHeight = s.height;
  rasterRunJobs(threads, cols * rows, [&](int tile, int worker) {
    const std::vector<uint32_t> &bin = bins_[size_t(tile)];
    if (bin.empty()) return;
    RasterWindow w = win;
    w.x0 = (tile % cols) * kRasterTileWidth;
    w.y0 = (tile / cols) * kRasterTileHeight;
    const int tw = std::min(kRasterTileWidth, s.width - w.x0), th = std::min(kRasterTileHeight, s.height - w.y0);
    RasterSurface &t = buffers_[size_t(worker)];
    if (t.width != tw || t.height != th) t.resize(tw, th);
    // The tile's rows: surface rows run from the top, so the tile's top
    // row (picture row y0 + th - 1) comes first in both.
    auto rowOf = [&](int r) { return size_t(s.height - w.y0 - th + r) * size_t(s.width) + size_t(w.x0); };
    for (int r = 0; r < th; r++) {
      std::memcpy(&t.color[size_t(r) * size_t(tw)], &s.color[rowOf(r)], size_t(tw) * 4);
      std::memcpy(&t.depth[size_t(r) * size_t(tw)], &s.depth[rowOf(r)], size_t(tw) * 4);
    }
    for (uint32_t i : bin) rasterTriangleIn(t, w, p, verts_[3 * i], verts_[3 * i + 1], verts_[3 * i + 2]);
    for (int r = 0; r < th; r++) {
      std::memcpy(&s.color[rowOf(r)], &t.color[size_t(r) * size_t(tw)], size_t(tw) * 4);
      std::memcpy(&s.depth[rowOf(r)], &t.depth[size_t(r) * size_t(tw)], size_t(tw) * 4);
    }
  });
  verts_.clear();
}
