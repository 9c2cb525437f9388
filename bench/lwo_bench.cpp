// skyvex_lwo_bench: the model loader. Reading the largest sample file
// (noma.lwo: 11,418 points, 19,219 polygons), from disk and from memory,
// and the copy a new shot takes of a laser model another entity already
// has, through the constructor (the file is still opened) and alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/Things.h"
#include "backend/headless.h"
#include "game/trigs.h"
#include "game/winstuff.h"

namespace {

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  headless::config().echoConsole = false;
  initTrigs();
  StartWindow(nullptr, SW_SHOWNORMAL);
  ModelFolders().push_back(std::string(SKYVEX_SAMPLES_DIR) + "/");
  ModelFolders().push_back(std::string(SKYVEX_SOURCE_DIR) + "/system/");
}

void LoadNomaFile(benchmark::State &state) {
  Prepare();
  for (auto _ : state) {
    entity_t e("noma.lwo");
    benchmark::DoNotOptimize(e.NumTris);
    if (e.NumTris != 19219) state.SkipWithError("noma.lwo did not load");
  }
}
BENCHMARK(LoadNomaFile)->Unit(benchmark::kMicrosecond);

void LoadNomaMemory(benchmark::State &state) {
  Prepare();
  std::ifstream in(std::string(SKYVEX_SAMPLES_DIR) + "/noma.lwo", std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    entity_t e;
    LoadLWOData(&e, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(e.NumTris);
  }
}
BENCHMARK(LoadNomaMemory)->Unit(benchmark::kMicrosecond);

// A shot made while another entity on the list has the same model.
void SharedLaser(benchmark::State &state, const char *model) {
  Prepare();
  entity_t *first = new entity_t(model);
  Head = Tail = first;
  for (auto _ : state) {
    entity_t shot(model);
    benchmark::DoNotOptimize(shot.NumTris);
  }
  delete first;
}
BENCHMARK_CAPTURE(SharedLaser, laser2, "laser2.lwo")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SharedLaser, laser1, "laser1.lwo")->Unit(benchmark::kMicrosecond);

void CopyLaser(benchmark::State &state, const char *model) {
  Prepare();
  entity_t first(model);
  for (auto _ : state) {
    entity_t shot;
    CopyModel(&shot, &first);
    benchmark::DoNotOptimize(shot.NumTris);
  }
}
BENCHMARK_CAPTURE(CopyLaser, laser2, "laser2.lwo")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CopyLaser, laser1, "laser1.lwo")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
