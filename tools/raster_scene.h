// A test scene for the rasteriser: overlapping, partly transparent
// triangles at many depths over a ground plane that fades into fog, drawn
// with the program's render states. Used by raster-scene (the picture in
// the documentation) and by the golden-image test.
#pragma once
#include <cmath>

#include "raster/raster.h"
#include "screen_vertex.h"

// The states the program's device set-up chooses.
inline RasterStates rasterSceneStates() {
  RasterStates st;
  st.depthMode = kRasterDepthW;
  st.depthFunction = kRasterLessEqual;
  st.depthMask = 1;
  st.alphaSource = kRasterAlphaIterated;
  st.blendRgbSrc = kRasterBlendSrcAlpha;
  st.blendRgbDst = kRasterBlendOneMinusSrcAlpha;
  st.blendAlphaSrc = kRasterBlendOne;
  st.blendAlphaDst = kRasterBlendZero;
  st.alphaTest = kRasterAlways;
  st.fogMode = kRasterFogTable;
  st.fogColor = 0x202040;
  rasterFogTableExp(st.fogTable, 1.0f / 2000.0f);
  return st;
}

// Hands the scene's triangles, in drawing order, to tri(a, b, c): screen
// coordinates of a 640 x 480 screen, over a clear to 0x202040.
template <typename Tri>
inline void rasterSceneTriangles(Tri tri) {
  // A point in camera space (X right, Y up, Z ahead) projected as the
  // program does: 1/16-pixel snapped screen position, oow = 1/Z.
  auto vert = [](double X, double Y, double Z, float r, float g, float b, float a) {
    const double zoom = 320.0 / std::tan(3.14159265358979 / 8);
    return snappedScreenVertex(320 + zoom * X / Z, 240 + zoom * Y / Z, Z, r, g, b, a);
  };
  // Ground: a checker of quads from just ahead to far into the fog.
  for (int i = 0; i < 30; i++)
    for (int j = -12; j < 12; j++) {
      double z0 = 20 * std::pow(1.25, i), z1 = 20 * std::pow(1.25, i + 1);
      double x0 = j * 0.1 * z0, x1 = (j + 1) * 0.1 * z0, x2 = (j + 1) * 0.1 * z1, x3 = j * 0.1 * z1;
      float k = ((i + j) & 1) ? 1.0f : 0.7f;
      RasterVertex a = vert(x0, -30, z0, 60 * k, 160 * k, 70 * k, 255);
      RasterVertex b = vert(x1, -30, z0, 90 * k, 180 * k, 60 * k, 255);
      RasterVertex c = vert(x2, -30, z1, 60 * k, 140 * k, 90 * k, 255);
      RasterVertex d = vert(x3, -30, z1, 80 * k, 170 * k, 80 * k, 255);
      tri(a, b, c);
      tri(a, c, d);
    }
  // Upright triangles walking off into the distance: opaque ones first,
  // then the translucent ones far to near, so that each shows what is
  // behind it.
  for (int pass = 0; pass < 2; pass++)
    for (int n = 13; n >= 0; n--) {
      bool clear = n % 2 == 1;
      if (clear != (pass == 1)) continue;
      double z = 160 * std::pow(1.4, n), x = (n % 5 - 2) * 0.14 * z + 6 * (n % 2) - 3;
      float a = clear ? 110.0f + 10.0f * float(n % 4) : 255.0f;
      float t = float(n) / 13.0f;
      RasterVertex v0 = vert(x - 22, -30, z - 12, 255, 60 + 150 * t, 40, a);
      RasterVertex v1 = vert(x + 22, -30, z + 12, 40, 90, 255 - 100 * t, a);
      RasterVertex v2 = vert(x + 3, 10, z, 250, 250, 120 + 100 * t, a);
      tri(v0, v1, v2);
    }
  // A translucent fan near the eye, overlapping itself and the rest:
  // shared edges blend once.
  for (int k = 0; k < 12; k++) {
    double t0 = k * 0.5235988, t1 = (k + 1) * 0.5235988;
    RasterVertex c = vert(-40, 12, 120, 255, 255, 255, 150);
    RasterVertex e0 = vert(-40 + 16 * std::cos(t0), 12 + 16 * std::sin(t0), 120 + 30 * std::sin(t0), 255 * float(k % 2),
                       120, 255 * float((k + 1) % 2), 90);
    RasterVertex e1 = vert(-40 + 16 * std::cos(t1), 12 + 16 * std::sin(t1), 120 + 30 * std::sin(t1),
                       255 * float((k + 1) % 2), 120, 255 * float(k % 2), 90);
    tri(c, e0, e1);
  }
}

// Draws the scene into a 640 x 480 surface.
inline void drawRasterScene(RasterSurface &s) {
  RasterPipeline p;
  rasterCompile(p, rasterSceneStates());
  s.resize(640, 480);
  rasterClear(s, 0x202040, 0, 0xFFFF);
  rasterSceneTriangles([&](const RasterVertex &a, const RasterVertex &b, const RasterVertex &c) { rasterTriangle(s, p, a, b, c); });
}

// The scene's picture in the board's look, as the display shows it.
inline void rasterSceneBoardLook(RasterSurface &s) {
  for (int y = 0; y < s.height; y++) {
    uint32_t *row = s.color.data() + size_t(y) * size_t(s.width);
    rasterBoardLook(row, row, size_t(s.width), 0, y);
  }
}
