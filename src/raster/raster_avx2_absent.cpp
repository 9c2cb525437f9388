// The AVX2 and AVX-512 entry points where the target has neither
// (WebAssembly): rasterRuns never chooses those loops there, so none of
// these is called.
#include <cstdlib>

#include "raster/raster_avx2.h"
#include "raster/raster_avx512.h"

RasterAvx2Loops rasterPickAvx2(int, bool, bool, bool) { std::abort(); }
void rasterFill32Avx2(uint32_t *, size_t, uint32_t) { std::abort(); }
bool rasterSetUpExactAvx2(const RasterPipeline &, int, int, const RasterVertex *, const RasterVertex *, const RasterVertex *,
                          RasterSetUp &) {
  std::abort();
}
void rasterDrawSetUpAvx2(RasterSurface &, const RasterPipeline &, const RasterSetUp &, const RasterClip &) {
  std::abort();
}
void rasterDrawExactAvx2(RasterSurface &, const RasterPipeline &, const RasterVertex *, const RasterVertex *,
                         const RasterVertex *) {
  std::abort();
}
void rasterSetUpEightAvx2(int, int, const RasterVertex *, int, RasterSmallBatch &, int *, int *) { std::abort(); }
void rasterTrianglesAvx2(RasterSurface &, const RasterPipeline &, const RasterVertex *, size_t) { std::abort(); }
RasterSpanFn rasterPickAvx512(int, bool, bool, bool) { std::abort(); }
