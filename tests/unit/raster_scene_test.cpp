// The rasteriser's test scene against its committed golden image. The
// pipeline is deterministic, so the match is exact; after an intended
// change, regenerate with: build/raster-scene tests/golden/raster-scene.png
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tools/raster_scene.h"
#include "png_write.h"

TEST(RasterScene, MatchesTheGoldenImage) {
  RasterSurface s;
  drawRasterScene(s);
  std::vector<uint32_t> golden;
  int w = 0, h = 0;
  ASSERT_TRUE(readPng(std::string(SKYVEX_SOURCE_DIR) + "/tests/golden/raster-scene.png", golden, &w, &h));
  ASSERT_EQ(w, s.width);
  ASSERT_EQ(h, s.height);
  int differ = 0, first = -1;
  for (int i = 0; i < w * h; i++)
    if ((s.color[size_t(i)] & 0x00FFFFFFu) != (golden[size_t(i)] & 0x00FFFFFFu)) {
      if (first < 0) first = i;
      differ++;
    }
  if (differ) {
    std::string out = ::testing::TempDir() + "raster-scene-actual.png";
    writePng(out, s.color.data(), s.width, s.height);
    ADD_FAILURE() << differ << " pixels differ, the first at (" << first % w << ", " << first / w
                  << " from the top); the picture drawn is in " << out;
  }
}
