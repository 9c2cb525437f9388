// raster-scene: renders the rasteriser's test scene (raster_scene.h) and
// writes it as a PNG. Regenerates the golden image and the picture in the
// documentation:
//   build/raster-scene tests/golden/raster-scene.png
#include <cstdio>

#include "png_write.h"
#include "raster_scene.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: raster-scene OUT.png\n");
    return 2;
  }
  RasterSurface s;
  drawRasterScene(s);
  if (!writePng(argv[1], s.color.data(), s.width, s.height)) {
    std::fprintf(stderr, "raster-scene: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
