// skyvex_bench: our rasteriser against Mesa's llvmpipe on the same three
// triangle streams (see bench.h), with depth, fog and blending on.
//
// The cases: small, fill and terrain with ours on one thread; small-mt
// and fill-mt, the same streams with ours on N threads, one per processor
// this process may run on (as the program's default); terrain-4k, the
// terrain stream drawn into a 3840 x 2160 picture, ours on N threads. The
// parent process times ours, then runs itself twice as a child that times
// llvmpipe: once with LP_NUM_THREADS=N and once with LP_NUM_THREADS=1
// (llvmpipe reads it when it starts, hence a process each); llvmpipe
// draws each case at its picture size (the -mt cases are its small and
// fill again). The output ends with one line per case:
//   BENCH <name> unit=<Mtri/s or Mpix/s> threads=<N> ours=<median> llvmpipe_all=<median> llvmpipe_1=<median>
// where llvmpipe_all is llvmpipe on N threads. Then the memory's bound on a
// frame: the colour of a 2880 x 2160 picture written once in streaming
// stores on N threads (bound/stream-2880x2160), as one line:
//   BOUND stream picture=2880x2160 threads=<N> GB/s=<median> pictures/s=<median>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "raster/raster_pool.h"
#include "raster/raster_span.h"
#include "raster/raster_tiles.h"
#include "tools/raster_scene.h"

namespace {

std::vector<Stream> &streams() {
  static std::vector<Stream> s = makeStreams();
  return s;
}

// A stream drawn at a picture size, ours on one thread or on all.
struct Case {
  std::string name;
  const Stream *stream;
  bool allThreads;
  int width, height;
  std::string llvmpipeName;  // the llvmpipe run it is compared with
};

std::vector<Case> &cases() {
  static std::vector<Case> c;
  if (c.empty()) {
    for (const Stream &s : streams()) c.push_back({s.name, &s, false, 640, 480, s.name});
    for (const Stream &s : streams()) {
      if (s.name == "small" || s.name == "fill") c.push_back({s.name + "-mt", &s, true, 640, 480, s.name});
      if (s.name == "terrain") c.push_back({"terrain-4k", &s, true, 3840, 2160, "terrain-4k"});
    }
  }
  return c;
}

// The rasteriser as the program's device drives it, with the program's
// render states.
class Ours {
 public:
  void open(int width, int height, int threads) {
    surface_.resize(width, height);
    tiles_.reset(width, height);
    tiles_.drawAhead(&surface_);
    pipeline_ = std::make_shared<RasterPipeline>();
    rasterCompile(*pipeline_, rasterSceneStates());
    threads_ = threads;
    tiles_.use(pipeline_, threads);
    scaleX_ = float(width) / 640.0f;
    scaleY_ = float(height) / 480.0f;
  }
  void clear() {
    const uint32_t color = rasterSceneStates().fogColor;
    if (threads_ > 1) {
      tiles_.clear(rasterClearColor(color, 0), rasterClearDepth(0xFFFF));
    } else {
      rasterClear(surface_, color, 0, 0xFFFF);
      tiles_.reset(surface_.width, surface_.height);
    }
  }
  void triangle(const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) {
    RasterVertex v[3] = {a, b, c};
    for (RasterVertex &q : v) {
      q.x *= scaleX_;
      q.y *= scaleY_;
    }
    const float w = float(surface_.width), h = float(surface_.height);
    if ((v[0].x < 0 && v[1].x < 0 && v[2].x < 0) || (v[0].x > w && v[1].x > w && v[2].x > w) ||
        (v[0].y < 0 && v[1].y < 0 && v[2].y < 0) || (v[0].y > h && v[1].y > h && v[2].y > h))
      return;
    if (threads_ > 1) return tiles_.add(v[0], v[1], v[2]);
    std::copy(v, v + 3, queue_ + 3 * queued_);
    if (++queued_ == kQueued) flush();
  }
  // The finished picture.
  const uint32_t *picture() {
    flush();
    if (!tiles_.inSurface()) tiles_.draw(surface_);
    return surface_.color.data();
  }

 private:
  static constexpr int kQueued = 32;
  void flush() {
    rasterTriangles(surface_, *pipeline_, queue_, size_t(queued_));
    queued_ = 0;
  }
  RasterSurface surface_;
  RasterTiles tiles_;
  std::shared_ptr<RasterPipeline> pipeline_;
  int threads_ = 1;
  float scaleX_ = 1, scaleY_ = 1;
  RasterVertex queue_[3 * kQueued];
  int queued_ = 0;
};

// Ours on all threads: one per processor this process may run on.
int oursThreads() { return std::min(rasterMachineThreads(), kRasterMaxThreads); }

void setCounters(benchmark::State &state, const Stream &s) {
  const double frames = double(state.iterations());
  state.counters["Mtri/s"] = benchmark::Counter(frames * double(s.triangles()) * 1e-6, benchmark::Counter::kIsRate);
  state.counters["Mpix/s"] = benchmark::Counter(frames * double(s.pixels) * 1e-6, benchmark::Counter::kIsRate);
}

// One iteration is one frame: the clear (not timed), then the stream
// through the API calls the program uses, and grPicture, which returns
// the finished picture.
void oursFrame(benchmark::State &state, const Case *c) {
  Ours ours;
  ours.open(c->width, c->height, c->allThreads ? oursThreads() : 1);
  const Stream *s = c->stream;
  const RasterVertex *v = s->verts.data();
  const size_t n = s->verts.size();
  for (auto _ : state) {
    state.PauseTiming();
    ours.clear();
    state.ResumeTiming();
    for (size_t i = 0; i < n; i += 3) ours.triangle(v[i], v[i + 1], v[i + 2]);
    benchmark::DoNotOptimize(ours.picture());
    benchmark::ClobberMemory();
  }
  setCounters(state, *s);
}

void llvmpipeFrame(benchmark::State &state, const Stream *s, unsigned handle, int width, int height) {
  llvmpipeSize(width, height);
  for (auto _ : state) {
    state.PauseTiming();
    llvmpipeClear();
    state.ResumeTiming();
    llvmpipeDraw(handle, s->verts.size());
  }
  setCounters(state, *s);
}

// The picture of the memory's bound.
constexpr int kBoundWidth = 2880, kBoundHeight = 2160;

// The colour of a kBoundWidth x kBoundHeight picture written once in
// streaming stores, as the tiles write a frame's colour out, on the -mt
// cases' threads, each taking bands of rows: how fast the memory lets a
// frame's colour out at all.
void streamBound(benchmark::State &state) {
  const int threads = oursThreads(), bands = 8 * threads;
  const size_t words = size_t(kBoundWidth) * kBoundHeight;
  std::vector<uint32_t> picture(words);
  uint32_t value = 0;
  for (auto _ : state) {
    value++;
    rasterPool().run(threads, bands, [&](int band, int) {
      const size_t from = words * size_t(band) / size_t(bands), to = words * size_t(band + 1) / size_t(bands);
      rasterStreamFill32(picture.data() + from, to - from, value);
      rasterStreamDone();
    });
    benchmark::ClobberMemory();
  }
  const double frames = double(state.iterations());
  state.counters["GB/s"] = benchmark::Counter(frames * double(words) * 4e-9, benchmark::Counter::kIsRate);
  state.counters["pictures/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// Prints as the console reporter does and keeps each benchmark's median
// of its unit, by the name after "ours/" or "llvmpipe/", and the bound's
// two medians (by their counters' names).
struct MedianReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> medians, bound;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      const std::string &f = r.run_name.function_name;
      const std::string name = f.substr(f.find('/') + 1);
      if (f.rfind("bound/", 0) == 0)
        for (const auto &k : r.counters) bound[k.first] = k.second.value;
      for (const Case &c : cases())
        if (c.name == name) {
          auto k = r.counters.find(c.stream->unit);
          if (k != r.counters.end()) medians[name] = k->second.value;
        }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void registerOurs() {
  for (const Case &c : cases())
    benchmark::RegisterBenchmark(("ours/" + c.name).c_str(), oursFrame, &c)->UseRealTime()->Unit(benchmark::kMillisecond);
  const std::string size = std::to_string(kBoundWidth) + "x" + std::to_string(kBoundHeight);
  benchmark::RegisterBenchmark(("bound/stream-" + size).c_str(), streamBound)->UseRealTime()->Unit(benchmark::kMillisecond);
}

int runLlvmpipeChild(int argc, char **argv) {
  std::string renderer, why;
  if (!llvmpipeOpen(&renderer, &why)) {
    std::printf("llvmpipe unavailable: %s\n", why.c_str());
    return 1;
  }
  const char *threads = std::getenv("LP_NUM_THREADS");
  std::printf("renderer: %s, LP_NUM_THREADS=%s\n", renderer.c_str(), threads ? threads : "(default)");
  for (const Case &c : cases())
    if (c.llvmpipeName == c.name)
      benchmark::RegisterBenchmark(("llvmpipe/" + c.name).c_str(), llvmpipeFrame, c.stream, llvmpipeLoad(*c.stream),
                                   c.width, c.height)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  MedianReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (const auto &m : rep.medians) std::printf("RESULT %s %.4f\n", m.first.c_str(), m.second);
  return 0;
}

// Runs this program as the llvmpipe child with LP_NUM_THREADS set,
// echoing its output; the medians it reports.
std::map<std::string, double> llvmpipeChild(const std::string &threads, int argc, char **argv) {
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  std::map<std::string, double> out;
  if (len <= 0) return out;
  self[len] = 0;
  std::string cmd = "env LP_NUM_THREADS=" + threads;
  cmd += std::string(" '") + self + "' --llvmpipe --benchmark_color=false";
  for (int i = 1; i < argc; i++) cmd += std::string(" '") + argv[i] + "'";
  std::fflush(stdout);
  FILE *f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char line[1024], name[256];
  double value;
  while (std::fgets(line, sizeof line, f)) {
    const char *r = std::strstr(line, "RESULT ");
    if (r && std::sscanf(r, "RESULT %255s %lf", name, &value) == 2)
      out[name] = value;
    else
      std::fputs(line, stdout);
  }
  pclose(f);
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && std::strcmp(argv[1], "--llvmpipe") == 0) {
    argv[1] = argv[0];
    return runLlvmpipeChild(argc - 1, argv + 1);
  }
  // Repetitions give medians; a caller's own flags come after these.
  std::vector<char *> args = {argv[0], const_cast<char *>("--benchmark_repetitions=5"),
                              const_cast<char *>("--benchmark_report_aggregates_only=true")};
  for (int i = 1; i < argc; i++) args.push_back(argv[i]);
  int n = int(args.size());

  const int threads = oursThreads();
  std::printf("ours: %d threads for the -mt and -4k cases; llvmpipe: LP_NUM_THREADS=%d and 1\n", threads, threads);
  std::printf("streams:");
  for (const Stream &s : streams()) std::printf(" %s %zu triangles %ld pixels;", s.name.c_str(), s.triangles(), s.pixels);
  std::printf("\n");
  registerOurs();
  std::vector<char *> ourArgs = args;
  int ourN = n;
  benchmark::Initialize(&ourN, ourArgs.data());
  MedianReporter ours;
  benchmark::RunSpecifiedBenchmarks(&ours);

  std::map<std::string, double> all = llvmpipeChild(std::to_string(threads), n, args.data());
  std::map<std::string, double> one = llvmpipeChild("1", n, args.data());

  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("\n%-11s %-7s %10s %14s %12s %10s %8s\n", "bench", "unit", "ours", "llvmpipe_all", "llvmpipe_1",
              "ours/all", "ours/1");
  for (const Case &c : cases()) {
    double o = ours.medians[c.name], a = all[c.llvmpipeName], b = one[c.llvmpipeName];
    std::printf("%-11s %-7s %10.2f %14.2f %12.2f %9.2fx %7.2fx\n", c.name.c_str(), c.stream->unit.c_str(), o, a, b,
                ratio(o, a), ratio(o, b));
  }
  for (const Case &c : cases())
    std::printf("BENCH %s unit=%s threads=%d ours=%.2f llvmpipe_all=%.2f llvmpipe_1=%.2f\n", c.name.c_str(),
                c.stream->unit.c_str(), c.allThreads ? threads : 1, ours.medians[c.name], all[c.llvmpipeName],
                one[c.llvmpipeName]);
  std::printf("BOUND stream picture=%dx%d threads=%d GB/s=%.1f pictures/s=%.0f\n", kBoundWidth, kBoundHeight, threads,
              ours.bound["GB/s"], ours.bound["pictures/s"]);
  return 0;
}
