// raster-scene: renders the rasteriser's test scene (raster_scene.h) and
// writes it as a PNG, in full colour or in the board's look. Regenerates
// the golden images and the pictures in the documentation:
//   build/raster-scene tests/golden/raster-scene.png
//   build/raster-scene --look board tests/golden/raster-scene-board.png
#include <cstdio>
#include <cstring>

#include "support/png_write.h"
#include "raster_scene.h"

int main(int argc, char **argv) {
  const bool board = argc == 4 && std::strcmp(argv[1], "--look") == 0 && std::strcmp(argv[2], "board") == 0;
  if (argc != 2 && !board) {
    std::fprintf(stderr, "usage: raster-scene [--look board] OUT.png\n");
    return 2;
  }
  const char *out = argv[argc - 1];
  RasterSurface s;
  drawRasterScene(s);
  if (board) rasterSceneBoardLook(s);
  if (!writePng(out, s.color.data(), s.width, s.height)) {
    std::fprintf(stderr, "raster-scene: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
