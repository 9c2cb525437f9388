// Drawing an entity's model: placed by its orientation and position, lit
// by a dim ambient level plus nearby light sources, projected by the
// camera and sent polygon by polygon as fans of shaded triangles.
#include <cmath>
#include <new>

#include "game/3dmain_stats.h"
#include "game/3dmain_view.h"
#include "game/Things.h"
#include "game/land.h"

// Multipliers of a vertex before any light: objects that receive light
// start dim, light sources and unlit objects show their plain colour.
static const float kDimLight = 0.6f;
static const float kFullLight = 1.0f;
// A light can at most double a surface colour.
static const float kMaxLight = 2.0f;

// Vertex colour: the surface colour times the vertex's light, capped at 255.
static void Colour(GrVertex &v, const SURFS &s, const light_t &l) {
  float r = s.r * l.r, g = s.g * l.g, b = s.b * l.b;
  v.r = r > 255 ? 255 : r;
  v.g = g > 255 ? 255 : g;
  v.b = b > 255 ? 255 : b;
  v.a = s.a;
}

static bool OffScreen(const GrVertex &v) {
  return v.x < 0 || v.y < 0 || v.x > wWidth || v.y > wHeight;
}

void entity_t::render(Matrix rot) {
  if (flag == kRoleCameraSource) return;
  if (NumVerts > 0 && (!Verts || !lit)) return;
  rVerts = new (std::nothrow) GrVertex[NumVerts]();
  if (!rVerts) return;  // nothing to draw into: skip this frame

  // Roll first, then pitch, then yaw: rote = Z(roll) . X(pitch) . Y(yaw)
  // for row vectors.
  MatMakeIdent(rote);
  MatMakeYRot(roty, yaw);
  MatMakeXRot(rotx, pitch);
  MatMakeZRot(rotz, roll);
  MatMultMat(roty, rote, rote);
  MatMultMat(rotx, rote, rote);
  MatMultMat(rotz, rote, rote);

  bool receivesLight = light == 0 && nolight == 0;
  float base = receivesLight ? kDimLight : kFullLight;
  for (int v = 0; v < NumVerts; v++) {
    lit[v].r = lit[v].g = lit[v].b = base;
    GrVertex &w = rVerts[v];
    w.x = Verts[v].x, w.y = Verts[v].y, w.z = Verts[v].z;
    PointMatMult(&w, &w, rote);
    w.x += x, w.y += y, w.z += z;
  }

  // Only light sources over a patch drawn this frame shed light.
  if (receivesLight) {
    for (Other = Head; Other; Other = Other->next)
      if (Other != Self && Other->light && Other->locid >= 0 && Other->locid < NUMPATCHES &&
          land[Other->locid].rendered)
        castlight(Other);
  }

  for (int v = 0; v < NumVerts; v++) {
    GrVertex &w = rVerts[v];
    w.x -= Camx, w.y -= Camy, w.z -= Camz;
    PointMatMult(&w, &w, rot);
    w.oow = w.ooz = 1 / w.z;
    // The device's origin is at the lower left: up in the view is up on
    // the screen, no flip.
    w.x = Snap16(w.x * Camzoomx * w.oow + wHWidth);
    w.y = Snap16(w.y * Camzoomy * w.oow + wHHeight);
  }

  for (int p = 0; p < NumTris; p++) {
    const faces_t &f = Tris[p];
    // One or two corners make no triangle; nothing of them would be drawn.
    if (f.NumSides < 3) continue;
    int i = f.ndx[0];
    GrVertex &vi = rVerts[i];
    if (vi.z < 1.0f) continue;  // the fan's hub is behind the near plane
    const SURFS &s = Surfs[f.Surf];
    Colour(vi, s, lit[i]);
    for (int l = 1, m = 2; m < f.NumSides; l++, m++) {
      AttCount++;
      int j = f.ndx[l], k = f.ndx[m];
      GrVertex &vj = rVerts[j], &vk = rVerts[k];
      // The rest of the fan is given up at a corner behind the eye or at
      // the first triangle turned away (clockwise on the screen).
      if (vj.z < 1.0f || vk.z < 1.0f) break;
      float c = (vj.x - vi.x) * (vk.y - vi.y) - (vj.y - vi.y) * (vk.x - vi.x);
      if (c > 0) break;
      // Every triangle carries its own polygon's colour, even on corners
      // another polygon shares; later triangles reuse the previous k as j.
      if (l == 1) Colour(vj, s, lit[j]);
      Colour(vk, s, lit[k]);
      if (OffScreen(vi) || OffScreen(vj) || OffScreen(vk))
        guDrawTriangleWithClip(&vi, &vj, &vk);
      else
        grDrawTriangle(&vi, &vj, &vk);
      TryCount++;
    }
  }

  delete[] rVerts;
  rVerts = nullptr;
}

void AddLight(light_t &L, const entity_t &src, float r2, const GrVertex &p) {
  float ldx = src.x - p.x;
  float ldy = src.y - p.y;
  float ldz = src.z - p.z;
  float d2 = ldx * ldx + ldy * ldy + ldz * ldz;
  if (d2 > r2) return;
  // Falls linearly from lighth at the source to 0 at the reach.
  float intensity = src.lighth - std::sqrt(d2) / src.lighta;
  L.r += src.lightr * intensity / 255;
  L.g += src.lightg * intensity / 255;
  L.b += src.lightb * intensity / 255;
}

void entity_t::castlight(entity_t *Other) {
  float reach = Other->lighta * Other->lighth;
  float r2 = reach * reach;
  if (!Other->light) return;
  for (int v = 0; v < NumVerts; v++) {
    light_t &L = lit[v];
    AddLight(L, *Other, r2, rVerts[v]);
    if (L.r > kMaxLight) L.r = kMaxLight;
    if (L.g > kMaxLight) L.g = kMaxLight;
    if (L.b > kMaxLight) L.b = kMaxLight;
    if (L.r < 0) L.r = 0;
    if (L.g < 0) L.g = 0;
    if (L.b < 0) L.b = 0;
  }
}
