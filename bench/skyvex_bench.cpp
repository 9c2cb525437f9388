// skyvex_bench: our rasteriser against Mesa's llvmpipe on the same three
// triangle streams (see bench.h), with depth, fog and blending on.
//
// The parent process times our pipeline on one core, then runs itself
// twice as a child that times llvmpipe: once with llvmpipe's default
// thread count and once with LP_NUM_THREADS=1 (llvmpipe reads it when it
// starts, hence a process each). The output ends with one line per
// benchmark:
//   BENCH <name> unit=<Mtri/s or Mpix/s> ours=<median> llvmpipe_all=<median> llvmpipe_1=<median>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "3dmain.h"
#include "bench.h"

namespace {

std::vector<Stream> &streams() {
  static std::vector<Stream> s = makeStreams();
  return s;
}

void setCounters(benchmark::State &state, const Stream &s) {
  const double frames = double(state.iterations());
  state.counters["Mtri/s"] = benchmark::Counter(frames * double(s.triangles()) * 1e-6, benchmark::Counter::kIsRate);
  state.counters["Mpix/s"] = benchmark::Counter(frames * double(s.pixels) * 1e-6, benchmark::Counter::kIsRate);
}

// One iteration is one frame: the clear (not timed), then the stream
// through the API calls the program uses.
void oursFrame(benchmark::State &state, const Stream *s) {
  const GrVertex *v = s->verts.data();
  const size_t n = s->verts.size();
  for (auto _ : state) {
    state.PauseTiming();
    grBufferClear(FogColor, 0, 0xFFFF);
    state.ResumeTiming();
    if (s->clip)
      for (size_t i = 0; i < n; i += 3) guDrawTriangleWithClip(&v[i], &v[i + 1], &v[i + 2]);
    else
      for (size_t i = 0; i < n; i += 3) grDrawTriangle(&v[i], &v[i + 1], &v[i + 2]);
    benchmark::ClobberMemory();
  }
  setCounters(state, *s);
}

void llvmpipeFrame(benchmark::State &state, const Stream *s, unsigned handle) {
  for (auto _ : state) {
    state.PauseTiming();
    llvmpipeClear();
    state.ResumeTiming();
    llvmpipeDraw(handle, s->verts.size());
  }
  setCounters(state, *s);
}

// Prints as the console reporter does and keeps each benchmark's median
// of its unit.
struct MedianReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      for (const Stream &s : streams())
        if (r.run_name.function_name.find("/" + s.name) != std::string::npos) {
          auto c = r.counters.find(s.unit);
          if (c != r.counters.end()) medians[s.name] = c->second.value;
        }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void registerOurs() {
  for (const Stream &s : streams())
    benchmark::RegisterBenchmark(("ours/" + s.name).c_str(), oursFrame, &s)->UseRealTime()->Unit(benchmark::kMillisecond);
}

int runLlvmpipeChild(int argc, char **argv) {
  std::string renderer, why;
  if (!llvmpipeOpen(&renderer, &why)) {
    std::printf("llvmpipe unavailable: %s\n", why.c_str());
    return 1;
  }
  const char *threads = std::getenv("LP_NUM_THREADS");
  std::printf("renderer: %s, LP_NUM_THREADS=%s\n", renderer.c_str(), threads ? threads : "(default)");
  for (const Stream &s : streams())
    benchmark::RegisterBenchmark(("llvmpipe/" + s.name).c_str(), llvmpipeFrame, &s, llvmpipeLoad(s))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  MedianReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (const auto &m : rep.medians) std::printf("RESULT %s %.4f\n", m.first.c_str(), m.second);
  return 0;
}

// Runs this program as the llvmpipe child with LP_NUM_THREADS set (or
// unset for ""), echoing its output; the medians it reports.
std::map<std::string, double> llvmpipeChild(const std::string &threads, int argc, char **argv) {
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  std::map<std::string, double> out;
  if (len <= 0) return out;
  self[len] = 0;
  std::string cmd = threads.empty() ? "env -u LP_NUM_THREADS" : "env LP_NUM_THREADS=" + threads;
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

  // The device as the program opens it: InitGlide's states, its fog colour.
  screenRes = GR_RESOLUTION_640x480;
  InitGlide();
  if (!VoodooRunning) {
    std::fprintf(stderr, "skyvex_bench: the rasteriser could not be opened\n");
    return 1;
  }
  std::printf("streams:");
  for (const Stream &s : streams()) std::printf(" %s %zu triangles %ld pixels;", s.name.c_str(), s.triangles(), s.pixels);
  std::printf("\n");
  registerOurs();
  std::vector<char *> ourArgs = args;
  int ourN = n;
  benchmark::Initialize(&ourN, ourArgs.data());
  MedianReporter ours;
  benchmark::RunSpecifiedBenchmarks(&ours);
  grGlideShutdown();

  std::map<std::string, double> all = llvmpipeChild("", n, args.data());
  std::map<std::string, double> one = llvmpipeChild("1", n, args.data());

  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("\n%-8s %-7s %10s %14s %12s %10s %8s\n", "bench", "unit", "ours", "llvmpipe_all", "llvmpipe_1",
              "ours/all", "ours/1");
  for (const Stream &s : streams()) {
    double o = ours.medians[s.name], a = all[s.name], b = one[s.name];
    std::printf("%-8s %-7s %10.2f %14.2f %12.2f %9.2fx %7.2fx\n", s.name.c_str(), s.unit.c_str(), o, a, b,
                ratio(o, a), ratio(o, b));
  }
  for (const Stream &s : streams())
    std::printf("BENCH %s unit=%s ours=%.2f llvmpipe_all=%.2f llvmpipe_1=%.2f\n", s.name.c_str(), s.unit.c_str(),
                ours.medians[s.name], all[s.name], one[s.name]);
  return 0;
}
