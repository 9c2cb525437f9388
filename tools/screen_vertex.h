// A vertex of the 640 x 480 screen as the program hands it to the
// rasteriser, for the tests, the benchmarks and the test scene: x and y in
// pixels (origin lower left), oow = ooz = 1/w, colour and alpha 0 to 255.
#pragma once
#include <cmath>

#include "raster/raster.h"

// A coordinate on the 1/16-pixel grid the program snaps to, the nearest
// sixteenth (halves up).
inline float snapSixteenth(double v) { return float(std::floor(v * 16.0 + 0.5) / 16.0); }

// A vertex at (x, y) as given; z is w (1 where oow is not above 0).
inline RasterVertex screenVertex(double x, double y, float oow, float r, float g, float b, float a) {
  RasterVertex v{};
  v.x = float(x);
  v.y = float(y);
  v.z = oow > 0 ? 1.0f / oow : 1.0f;
  v.oow = v.ooz = oow;
  v.r = r;
  v.g = g;
  v.b = b;
  v.a = a;
  return v;
}

// A vertex at (x, y) snapped to the grid, at distance w.
inline RasterVertex snappedScreenVertex(double x, double y, double w, float r, float g, float b, float a) {
  return screenVertex(snapSixteenth(x), snapSixteenth(y), float(1.0 / w), r, g, b, a);
}
