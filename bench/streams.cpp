#include "bench.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "tools/screen_vertex.h"
#include "raster/raster.h"

// Fragments of one frame, counted by the pipeline itself: every fragment
// adds 1 to the red channel (ONE + ONE blending, nothing else on).
static long countPixels(const Stream &s) {
  RasterStates st;
  st.alphaSource = kRasterAlphaIterated;
  st.blendRgbSrc = st.blendRgbDst = kRasterBlendOne;
  RasterPipeline p;
  rasterCompile(p, st);
  RasterSurface surf;
  surf.resize(640, 480);
  rasterClear(surf, 0, 0, 0xFFFF);
  for (size_t i = 0; i < s.verts.size(); i += 3) {
    RasterVertex v[3] = {s.verts[i], s.verts[i + 1], s.verts[i + 2]};
    for (auto &q : v) q.r = 1;
    rasterTriangle(surf, p, v[0], v[1], v[2]);
  }
  long n = 0;
  for (int i = 0; i < 640 * 480; i++) n += (surf.color[size_t(i)] >> 16) & 255;
  return n;
}

static Stream smallStream() {
  Stream s{"small", "Mtri/s", {}, 0};
  std::mt19937 rng(1);
  auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  while (s.triangles() < 20000) {
    // A random mesh-like shape (corners a third of a turn apart, give or
    // take 40 degrees, in random orientation and either winding) around a
    // random centre, scaled to a random area.
    double cx = uni(20, 620), cy = uni(20, 460), px[3], py[3];
    double turn = uni(0, 6.2831853), dir = uni(0, 1) < 0.5 ? 1 : -1;
    for (int i = 0; i < 3; i++) {
      double t = turn + dir * (i * 2.0943951 + uni(-0.7, 0.7)), r = uni(0.6, 1);
      px[i] = std::cos(t) * r;
      py[i] = std::sin(t) * r;
    }
    double area = std::fabs((px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0])) / 2;
    double k = std::sqrt(uni(5, 30) / area);
    double w = uni(10, 20000);
    for (int i = 0; i < 3; i++)
      s.verts.push_back(snappedScreenVertex(cx + k * px[i], cy + k * py[i], w * uni(0.98, 1.02), float(uni(0, 255)),
                               float(uni(0, 255)), float(uni(0, 255)), float(uni(96, 255))));
  }
  return s;
}

static Stream fillStream() {
  Stream s{"fill", "Mpix/s", {}, 0};
  std::mt19937 rng(2);
  auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  struct T {
    double w;
    RasterVertex v[3];
  };
  std::vector<T> tris;
  for (int n = 0; n < 2000; n++) {
    // Right triangles of legs about 39 px in random orientations: ~770 px each.
    double cx = uni(30, 610), cy = uni(30, 450), t = uni(0, 6.2831853), len = uni(34, 44);
    double ux = std::cos(t) * len, uy = std::sin(t) * len;
    T tri;
    tri.w = uni(50, 30000);
    double x[3] = {cx - ux / 2 - uy / 2, cx + ux / 2 - uy / 2, cx - ux / 2 + uy / 2};
    double y[3] = {cy - uy / 2 + ux / 2, cy + uy / 2 + ux / 2, cy - uy / 2 - ux / 2};
    for (int i = 0; i < 3; i++)
      tri.v[i] = snappedScreenVertex(x[i], y[i], tri.w, float(uni(0, 255)), float(uni(0, 255)), float(uni(0, 255)),
                        float(uni(96, 255)));
    tris.push_back(tri);
  }
  std::sort(tris.begin(), tris.end(), [](const T &a, const T &b) { return a.w > b.w; });
  for (const T &t : tris) s.verts.insert(s.verts.end(), t.v, t.v + 3);
  return s;
}

static Stream terrainStream() {
  Stream s{"terrain", "Mtri/s", {}, 0};
  // 129 x 129 vertices 192 units apart, rolling hills, coloured by height.
  const int n = 128;
  const double spacing = 192, zoom = 320.0 / std::tan(3.14159265 / 8);
  std::vector<double> h((n + 1) * (n + 1));
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++)
      h[size_t(i * (n + 1) + j)] = 900 * std::sin(i * 0.11) * std::cos(j * 0.07) + 400 * std::sin(i * 0.31 + j * 0.23);
  // Camera low over one edge, looking across the map and slightly down.
  const double camx = n * spacing / 2, camy = 1600, camz = -200, pitch = 0.12;
  const double cp = std::cos(pitch), sp = std::sin(pitch);
  struct P {
    double X, Y, Z;
    float r, g, b;
  };
  std::vector<P> cam((n + 1) * (n + 1));
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++) {
      double x = j * spacing - camx, y = h[size_t(i * (n + 1) + j)] - camy, z = i * spacing - camz;
      double t = (h[size_t(i * (n + 1) + j)] + 1300) / 2600;
      cam[size_t(i * (n + 1) + j)] = P{x, y * cp - z * sp, y * sp + z * cp, float(60 + 150 * t),
                                        float(120 + 100 * t), float(40 + 60 * t)};
    }
  auto project = [&](const P &p) {
    return snappedScreenVertex(320 + zoom * p.X / p.Z, 240 + zoom * p.Y / p.Z, p.Z, p.r, p.g, p.b, 255);
  };
  // Patches in order, quads within them, as the landscape draws them.
  for (int pi = 0; pi < n; pi += 4)
    for (int pj = 0; pj < n; pj += 4)
      for (int i = pi; i < pi + 4; i++)
        for (int j = pj; j < pj + 4; j++) {
          const P &a = cam[size_t(i * (n + 1) + j)], &b = cam[size_t(i * (n + 1) + j + 1)];
          const P &c = cam[size_t((i + 1) * (n + 1) + j + 1)], &d = cam[size_t((i + 1) * (n + 1) + j)];
          const P *tri[2][3] = {{&a, &b, &c}, {&a, &c, &d}};
          for (auto &t : tri) {
            if (t[0]->Z < 1 || t[1]->Z < 1 || t[2]->Z < 1) continue;  // behind the near plane
            for (const P *q : t) s.verts.push_back(project(*q));
          }
        }
  return s;
}

std::vector<Stream> makeStreams() {
  std::vector<Stream> v = {smallStream(), fillStream(), terrainStream()};
  for (Stream &s : v) s.pixels = countPixels(s);
  return v;
}
