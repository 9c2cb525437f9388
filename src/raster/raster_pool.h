// The drawing threads: one pool for the process, started as work first
// needs them, serving two kinds of work.
//
// A run: its jobs are dealt out in equal bands of neighbours, one to the
// caller and one to each of the first `threads - 1` of them; each takes
// the jobs of its own band from the front, and then those left in the
// others' bands from their back, until none are left, and the caller
// returns when all are done. So a thread claims its jobs on a word of its
// own, and a thread that is late or held up loses its band's last jobs to
// the others instead of holding the run. A task: handed over to be done while the caller goes on, by
// the first `helpers` of them, until the caller finishes the batch of
// tasks (taking those not yet taken itself). A thread that has done its
// part spins a little before it sleeps: a drawing hands out work many
// times in a row, and a wake-up through the kernel costs more than a short
// spin. Handing over a task takes no lock and wakes a thread only when one
// sleeps. Only one thread (the caller) runs, posts and finishes.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The number of processors this process may run on (its affinity mask),
// at least 1.
int rasterMachineThreads();

class RasterPool {
 public:
  ~RasterPool();
  // Runs job(i, worker) for every i below jobs, on up to `threads`
  // threads (at most kRunThreads; worker 0 is the caller), and returns
  // when all are done.
  void run(int threads, int jobs, const std::function<void(int, int)> &job);
  // Hands fn(ctx) to the first `helpers` threads, or runs it here when
  // there are none or the batch is full (kTasks).
  void post(int helpers, void (*fn)(void *), void *ctx);
  // Runs the batch's tasks not yet taken, waits for the others; the next
  // post begins a new batch.
  void finish();

  // Tasks in one batch at most.
  static constexpr uint64_t kTasks = 4096;
  // Threads in one run at most.
  static constexpr int kRunThreads = 64;

 private:
  static constexpr int kSpins = 4096;  // about 0.1 ms of pauses
  struct Task {
    void (*fn)(void *);
    void *ctx;
  };
  void start(int helpers);
  void wakeSleepers();
  template <typename Done>
  void waitUntil(Done done);
  void take(int worker);
  bool claimFront(int band, bool helper, int *job);
  bool claimBack(int band, bool helper, int *job);
  bool claim(Task *t, bool helper);
  void done(const Task &t);
  uint64_t due(int id, uint64_t seen) const;
  bool taskFor(int id) const;
  void serve(int id);
  void notifyFinished();

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;
  std::atomic<int> sleepers_{0};
  // The run: its threads, and the jobs still to be taken in each one's
  // band, front | back << 32 (those from front to back), each band in a
  // cache line of its own.
  const std::function<void(int, int)> *job_ = nullptr;
  int runThreads_ = 0;
  struct alignas(64) Band {
    std::atomic<uint64_t> jobs{0};
  };
  Band bands_[kRunThreads];
  std::atomic<int> running_{0};
  uint64_t generation_ = 0;  // the last run's number (from 1)
  std::atomic<uint64_t> state_{0};
  // The tasks, numbered from 0 since the pool began: posted_ and claimed_
  // only grow, and task k lies in slot k % kTasks. Tasks claimed_ ..
  // posted_ are still to be taken; the batch began at task batchStart_.
  Task tasks_[kTasks];
  std::atomic<uint64_t> posted_{0}, claimed_{0};
  uint64_t batchStart_ = 0;
  std::atomic<int> pending_{0}, taskHelpers_{0};
  bool quit_ = false;
};

// The pool of the process.
RasterPool &rasterPool();

// For the tests: every helper waits this many microseconds between
// choosing the task or the job of a run it is to take and taking it, as a
// thread preempted there does on a busy machine. 0 (the default): no wait.
void rasterPoolHoldClaims(int microseconds);
// Where a helper claims work of another kind (a tile drawn ahead), it
// waits here as long as rasterPoolHoldClaims asks.
void rasterPoolHoldClaim();
