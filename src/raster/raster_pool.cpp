// The drawing threads.
#include "raster/raster_pool.h"

#include <sched.h>
#ifdef __SSE2__
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>

// A spinning thread's pause, which lets the other thread of its core run.
static inline void spinPause() {
#ifdef __SSE2__
  _mm_pause();
#endif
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

static std::atomic<int> g_claimHold{0};

void rasterPoolHoldClaims(int microseconds) { g_claimHold.store(std::max(microseconds, 0)); }

void rasterPoolHoldClaim() {
  if (const int hold = g_claimHold.load(std::memory_order_relaxed))
    std::this_thread::sleep_for(std::chrono::microseconds(hold));
}

static void holdClaim(bool helper) {
  if (helper) rasterPoolHoldClaim();
}

RasterPool &rasterPool() {
  static RasterPool p;
  return p;
}

RasterPool::~RasterPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread &t : threads_) t.join();
}

// A band's word: the jobs from front up to back.
static uint64_t bandOf(uint32_t front, uint32_t back) { return uint64_t(front) | uint64_t(back) << 32; }

void RasterPool::run(int threads, int jobs, const std::function<void(int, int)> &job) {
  const int helpers = std::min({threads, jobs, kRunThreads}) - 1;
  if (helpers <= 0) {
    for (int i = 0; i < jobs; i++) job(i, 0);
    return;
  }
  start(helpers);
  job_ = &job;
  runThreads_ = helpers + 1;
  for (int b = 0; b < runThreads_; b++)
    bands_[b].jobs.store(bandOf(uint32_t(int64_t(jobs) * b / runThreads_), uint32_t(int64_t(jobs) * (b + 1) / runThreads_)),
                         std::memory_order_relaxed);
  running_.store(helpers, std::memory_order_relaxed);
  // The run's number and its helper count in one word, so that a helper
  // reads both of the same run; published after the rest.
  generation_++;
  state_.store(generation_ << 8 | uint64_t(helpers));
  wakeSleepers();
  take(0);
  // Acquire: what the helpers wrote before their release of running_ is
  // seen here from now on.
  waitUntil([this] { return running_.load(std::memory_order_acquire) == 0; });
  job_ = nullptr;
}

void RasterPool::post(int helpers, void (*fn)(void *), void *ctx) {
  const uint64_t at = posted_.load(std::memory_order_relaxed);  // only the caller writes it
  if (helpers <= 0 || at - batchStart_ == kTasks) return fn(ctx);  // no helper, or no room: done here
  start(helpers);
  tasks_[at % kTasks] = {fn, ctx};
  taskHelpers_.store(helpers);
  pending_.fetch_add(1);
  posted_.store(at + 1);  // publishes the slot written above
  wakeSleepers();
}

void RasterPool::finish() {
  for (Task t; claim(&t, false);) done(t);
  waitUntil([this] { return pending_.load(std::memory_order_acquire) == 0; });
  // Every task of the batch is taken and done, its slots read: the next
  // batch may write them again.
  batchStart_ = posted_.load(std::memory_order_relaxed);
}

// Starts the threads a run or task with that many helpers needs.
void RasterPool::start(int helpers) {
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
void RasterPool::wakeSleepers() {
  if (sleepers_.load() == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  wake_.notify_all();
}

// Spins a while, then sleeps, until done() holds.
template <typename Done>
void RasterPool::waitUntil(Done done) {
  for (int spin = 0; spin < kSpins && !done(); spin++) spinPause();
  if (done()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, done);
}

// Why no job of a run is run twice or lost: every job lies in one band at
// the start, and it is run only by the thread whose compare-and-swap on
// that band's word moved the front past it or the back below it. A swap
// succeeds only on the very word it read, which had front below back, and
// moves one end by one, so two threads can never take the same job (they
// would both have swapped from the same word: only one of them can), and
// the ends never cross. A thread ends its part only when it has found
// every band empty, so every job is taken before the last thread's part
// ends, and the caller returns only after that. The words are set again
// only by the next run, after every helper has ended its part of this one.
bool RasterPool::claimFront(int band, bool helper, int *job) {
  std::atomic<uint64_t> &w = bands_[band].jobs;
  uint64_t v = w.load(std::memory_order_relaxed);
  while (uint32_t(v) < uint32_t(v >> 32)) {
    holdClaim(helper);
    if (w.compare_exchange_weak(v, v + 1, std::memory_order_relaxed)) {
      *job = int(uint32_t(v));
      return true;
    }
  }
  return false;
}

bool RasterPool::claimBack(int band, bool helper, int *job) {
  std::atomic<uint64_t> &w = bands_[band].jobs;
  uint64_t v = w.load(std::memory_order_relaxed);
  while (uint32_t(v) < uint32_t(v >> 32)) {
    holdClaim(helper);
    if (w.compare_exchange_weak(v, v - (uint64_t(1) << 32), std::memory_order_relaxed)) {
      *job = int(uint32_t(v >> 32)) - 1;
      return true;
    }
  }
  return false;
}

// Its own band from the front, then the others' from the back, from the
// next thread's on.
void RasterPool::take(int worker) {
  const bool helper = worker != 0;
  for (int i; claimFront(worker, helper, &i);) (*job_)(i, worker);
  for (int k = 1; k < runThreads_; k++)
    for (int i, band = (worker + k) % runThreads_; claimBack(band, helper, &i);) (*job_)(i, worker);
}

// Takes task number `at` by moving claimed_ from at to at + 1. No slot is
// ever taken for the wrong batch, however long a thread waits between
// reading the number and the swap: claimed_ only grows, so the swap
// succeeds only while claimed_ still holds that number, that is while no
// one has taken it; and posted_, read after the number, was above it, so
// the task was posted and its slot written before. The slot holds that
// task until it is done: the caller writes slot at % kTasks again only
// for task at + kTasks or later, of a later batch (a batch has at most
// kTasks), and a later batch begins only after finish() has seen every
// task of this one done.
bool RasterPool::claim(Task *t, bool helper) {
  uint64_t at = claimed_.load();
  while (at < posted_.load()) {
    holdClaim(helper);
    if (claimed_.compare_exchange_weak(at, at + 1)) {
      *t = tasks_[at % kTasks];
      return true;
    }
  }
  return false;
}

void RasterPool::done(const Task &t) {
  t.fn(t.ctx);
  if (pending_.fetch_sub(1) == 1) notifyFinished();
}

// The run helper `id` is to take part in, if it has not yet: its number.
uint64_t RasterPool::due(int id, uint64_t seen) const {
  const uint64_t s = state_.load();
  return (s >> 8) != seen && id <= int(s & 255) ? s >> 8 : 0;
}
bool RasterPool::taskFor(int id) const { return claimed_.load() < posted_.load() && id <= taskHelpers_.load(); }

void RasterPool::serve(int id) {
  uint64_t seen = 0;
  for (;;) {
    uint64_t run = due(id, seen);
    bool task = !run && taskFor(id);
    for (int spin = 0; spin < kSpins && !run && !task; spin++) {
      spinPause();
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
      // Release: the tiles this thread drew are seen by the caller once
      // it reads running_ at 0.
      if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) notifyFinished();
    } else if (Task t; claim(&t, true)) {
      done(t);
    }
  }
}

void RasterPool::notifyFinished() {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_.notify_all();
}
