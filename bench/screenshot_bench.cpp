// skyvex_screenshot_bench: what the screenshot key costs the frame it is
// pressed in: the picture shown (the landscape from mid-field, 640 x 480)
// compressed and written as a PNG file in a scratch folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/png_write.h"
#include "support/screenshot.h"

namespace {

void SaveScreenshot(benchmark::State &state) {
  std::vector<uint32_t> picture;
  int w = 0, h = 0;
  if (!readPng(std::string(SKYVEX_SOURCE_DIR) + "/docs/landscape-mid.png", picture, &w, &h)) {
    state.SkipWithError("cannot read the landscape picture");
    return;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "skyvex-shot-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no scratch folder");
    return;
  }
  std::time_t when = 0;
  for (auto _ : state) {
    std::string path;
    if (!saveScreenshot(dir, when++, picture.data(), w, h, &path)) state.SkipWithError(path.c_str());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(SaveScreenshot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
