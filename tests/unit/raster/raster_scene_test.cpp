// The rasteriser's test scene against its committed golden images, in full
// colour and in the board's look. The pipeline is deterministic, so the
// match is exact; after an intended change, regenerate with
// build/raster-scene [--look board] tests/golden/raster-scene[-board].png
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/raster_scene.h"
#include "support/png_write.h"

// The picture against a golden image: the same size, every pixel's colour.
void expectGolden(const RasterSurface &s, const char *name) {
  std::vector<uint32_t> golden;
  int w = 0, h = 0;
  ASSERT_TRUE(readPng(std::string(SKYVEX_SOURCE_DIR) + "/tests/golden/" + name, golden, &w, &h)) << name;
  ASSERT_EQ(w, s.width);
  ASSERT_EQ(h, s.height);
  int differ = 0, first = -1;
  for (int i = 0; i < w * h; i++)
    if ((s.color[size_t(i)] & 0x00FFFFFFu) != (golden[size_t(i)] & 0x00FFFFFFu)) {
      if (first < 0) first = i;
      differ++;
    }
  if (differ) {
    std::string out = ::testing::TempDir() + "actual-" + name;
    writePng(out, s.color.data(), s.width, s.height);
    ADD_FAILURE() << name << ": " << differ << " pixels differ, the first at (" << first % w << ", " << first / w
                  << " from the top); the picture drawn is in " << out;
  }
}

TEST(RasterScene, MatchesTheGoldenImage) {
  RasterSurface s;
  drawRasterScene(s);
  expectGolden(s, "raster-scene.png");
}

TEST(RasterScene, InTheBoardsLookMatchesItsGoldenImage) {
  RasterSurface s;
  drawRasterScene(s);
  rasterSceneBoardLook(s);
  expectGolden(s, "raster-scene-board.png");
}
