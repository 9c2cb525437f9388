// Inside the pixel pipeline: the entry points of the code compiled for
// AVX2 (raster_span_avx2.cpp, raster_setup_avx2.cpp). They are called only
// where rasterMachineLoops chose AVX2. Only raster*.cpp include this.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/raster_span.h"

// The AVX2 loops for a state combination the vector loops serve.
struct RasterAvx2Loops {
  RasterSpanFn span = nullptr;
  RasterSmallFn small = nullptr;
  RasterSmallRunFn smallRun = nullptr;
  RasterSmallLaneFn smallLane = nullptr;
};
RasterAvx2Loops rasterPickAvx2(int depthFn, bool write, bool fog, bool blend);

// rasterFill32, 32 bytes a store.
void rasterFill32Avx2(uint32_t *p, size_t n, uint32_t v);

// The set-up with the colour planes in vector lanes, giving the baseline
// set-up's values to the bit: one triangle set up for a width x height
// picture (false: it covers no pixel centre); a set-up triangle drawn
// inside a clip; both at once into a whole surface.
bool rasterSetUpExactAvx2(const RasterPipeline &p, int width, int height, const RasterVertex *v0, const RasterVertex *v1,
                          const RasterVertex *v2, RasterSetUp &t);
void rasterDrawSetUpAvx2(RasterSurface &s, const RasterPipeline &p, const RasterSetUp &t, const RasterClip &c);
void rasterDrawExactAvx2(RasterSurface &s, const RasterPipeline &p, const RasterVertex *v0, const RasterVertex *v1,
                         const RasterVertex *v2);
// Eight triangles from v (three vertices each), n of them (1 to 8), set up
// at once for a width x height picture: into b's lanes those that take the
// small loop (their bits in *smallLanes), and in *skipLanes those with
// nothing to draw; the others are for the one-by-one set-up.
void rasterSetUpEightAvx2(int width, int height, const RasterVertex *v, int n, RasterSmallBatch &b, int *smallLanes,
                          int *skipLanes);
// rasterTriangles with the set-up of eight at a time.
void rasterTrianglesAvx2(RasterSurface &s, const RasterPipeline &p, const RasterVertex *v, size_t n);
