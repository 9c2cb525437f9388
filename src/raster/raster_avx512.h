// Inside the pixel pipeline: the entry point of the code compiled for
// AVX-512 (raster_span_avx512.cpp). It is called only where
// rasterMachineLoops chose AVX-512. Only raster*.cpp include this.
#pragma once
#include "raster/raster_span.h"

// The AVX-512 span loop for a state combination the vector loops serve.
RasterSpanFn rasterPickAvx512(int depthFn, bool write, bool fog, bool blend);
