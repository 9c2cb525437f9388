// First, plain version of the pixel pipeline: bounding box and edge
// functions per pixel. Correct but slow; the fast pipeline replaces it.
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Discards the old contents: colour becomes 0 and depth the farthest value.
void RasterSurface::resize(int w, int h) {
  width = w;
  height = h;
  color.assign(size_t(w) * h, 0);
  depth.assign(size_t(w) * h, 0xFFFF);
}

void rasterClear(RasterSurface &s, uint32_t color, uint8_t alpha, uint16_t depth) {
  // The colour's own top byte gives way to alpha: 0x00102030 with alpha 0xFF is stored as
  // 0xFF102030.
  uint32_t c = (color & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
  std::fill(s.color.begin(), s.color.end(), c);
  std::fill(s.depth.begin(), s.depth.end(), depth);
}

// The w at which fog entry i applies. It doubles every four entries, with uneven steps between:
// entries 0 to 4 stand at 1, 1.14, 1.33, 1.6 and 2.
float rasterFogTableW(int i) { return std::pow(2.0f, 3.0f + float(i >> 2)) / float(8 - (i & 3)); }

// Takes the float's exponent and top 12 mantissa bits as the depth, which keeps the order of w and
// gives near distances finer steps: w = 1 gives 0, 2 gives 0x1000, 3 gives 0x1800. The negated
// test also sends NaN to 0.
static uint16_t depthOfW(float w) {
  if (!(w >= 1.0f)) return 0;
  if (w >= 65535.0f) return 0xFFFF;
  uint32_t bits;
  std::memcpy(&bits, &w, 4);
  return uint16_t((bits - 0x3F800000u) >> 11);
}

// Interpolates between neighbouring entries and holds the end values outside the table. For w =
// 1.5, between entries 2 and 3, the fraction is 0.625, so values 40 and 80 give 65 / 255.
static float fogAt(const RasterStates &st, float w) {
  if (w < 1.0f) return st.fogTable[0] / 255.0f;
  for (int i = 0; i < GR_FOG_TABLE_SIZE - 1; i++) {
    float w0 = rasterFogTableW(i), w1 = rasterFogTableW(i + 1);
    if (w < w1) return (st.fogTable[i] + (st.fogTable[i + 1] - st.fogTable[i]) * (w - w0) / (w1 - w0)) / 255.0f;
  }
  return st.fogTable[GR_FOG_TABLE_SIZE - 1] / 255.0f;
}

// A NaN weight would pass the inside test below, because every comparison with it is false.
static bool finite(const GrVertex &v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.oow) && std::isfinite(v.r) &&
         std::isfinite(v.g) && std::isfinite(v.b) && std::isfinite(v.a);
}

void rasterTriangle(RasterSurface &s, const RasterStates &st, const GrVertex &a, const GrVertex &b,
                    const GrVertex &c) {
  if (!finite(a) || !finite(b) || !finite(c)) return;
  // Twice the signed area. Dividing by it makes the weights positive inside for either winding, so
  // both faces are drawn; zero has no inside and would divide by zero.
  double area = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
  if (area == 0) return;
  double minx = std::min({a.x, b.x, c.x}), maxx = std::max({a.x, b.x, c.x});
  double miny = std::min({a.y, b.y, c.y}), maxy = std::max({a.y, b.y, c.y});
  int x0 = std::max(0, int(std::floor(minx))), x1 = std::min(s.width - 1, int(std::ceil(maxx)));
  int y0 = std::max(0, int(std::floor(miny))), y1 = std::min(s.height - 1, int(std::ceil(maxy)));
  for (int py = y0; py <= y1; py++) {
    for (int px = x0; px <= x1; px++) {
      double X = px + 0.5, Y = py + 0.5;
      double w0 = ((double(b.x) - X) * (double(c.y) - Y) - (double(b.y) - Y) * (double(c.x) - X)) / area;
      double w1 = ((double(c.x) - X) * (double(a.y) - Y) - (double(c.y) - Y) * (double(a.x) - X)) / area;
      double w2 = 1.0 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      // Vertex y counts upward while rows are stored from the largest y: at height 480, py = 0
      // lands in row 479.
      size_t idx = size_t(s.height - 1 - py) * s.width + px;
      float oow = float(w0 * a.oow + w1 * b.oow + w2 * c.oow);
      // 1/w, unlike w, is linear across the screen, so it is interpolated first and inverted here.
      // Zero or less counts as farthest.
      float w = oow > 0 ? 1.0f / oow : 65535.0f;
      uint16_t d = depthOfW(w);
      // With the depth buffer disabled, depth is neither tested nor written, whatever depthMask
      // says.
      if (st.depthMode != GR_DEPTHBUFFER_DISABLE) {
        uint16_t old = s.depth[idx];
        bool pass = st.depthFunction == GR_CMP_LEQUAL ? d <= old : st.depthFunction == GR_CMP_LESS ? d < old : true;
        if (!pass) continue;
        if (st.depthMask) s.depth[idx] = d;
      }
      float col[3] = {float(w0 * a.r + w1 * b.r + w2 * c.r), float(w0 * a.g + w1 * b.g + w2 * c.g),
                      float(w0 * a.b + w1 * b.b + w2 * c.b)};
      float al = std::clamp(float(w0 * a.a + w1 * b.a + w2 * c.a), 0.0f, 255.0f) / 255.0f;
      if (st.fogMode == GR_FOG_WITH_TABLE) {
        float f = fogAt(st, w);
        float fog[3] = {float((st.fogColor >> 16) & 255), float((st.fogColor >> 8) & 255), float(st.fogColor & 255)};
        // Fog is mixed in before blending, so f = 1 leaves pure fog colour, still subject to the
        // pixel's alpha.
        for (int k = 0; k < 3; k++) col[k] = f * fog[k] + (1 - f) * std::clamp(col[k], 0.0f, 255.0f);
      }
      uint32_t dst = s.color[idx];
      float dc[3] = {float((dst >> 16) & 255), float((dst >> 8) & 255), float(dst & 255)};
      uint32_t out = 0;
      for (int k = 0; k < 3; k++) {
        float v = std::clamp(col[k], 0.0f, 255.0f);
        // With alpha 0.5, a value of 200 over 100 gives 150. Any other source factor overwrites
        // the old colour.
        if (st.blendRgbSrc == GR_BLEND_SRC_ALPHA) v = v * al + dc[k] * (1 - al);
        // Red is shifted in first and so ends in bits 16 to 23, matching how dst was unpacked.
        out = (out << 8) | uint32_t(std::clamp(v, 0.0f, 255.0f));
      }
      s.color[idx] = out | (uint32_t(al * 255.0f) << 24);
    }
  }
}
