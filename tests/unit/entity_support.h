// Models built in memory, as the loader leaves them: Verts, lit, Tris with
// their corner arrays and Surfs with their names, all from new[].
#pragma once
#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/Things.h"

namespace enttest {

struct V3 {
  float x, y, z;
};
struct Rgba {
  unsigned char r, g, b, a;
};
struct Poly {
  std::vector<int> corners;
  int surf;
};

// Expects an entity without vertex arrays yet, since the pointers are replaced and not freed.
// Verts and lit get the same length, one light entry per vertex.
inline void SetVerts(entity_t &e, const std::vector<V3> &verts) {
  e.NumVerts = int(verts.size());
  e.Verts = new GrVertex[e.NumVerts]();
  e.lit = new light_t[e.NumVerts]();
  int n = 0;
  for (const V3 &v : verts) {
    e.Verts[n].x = v.x, e.Verts[n].y = v.y, e.Verts[n].z = v.z;
    n++;
  }
}

inline void SetSurfs(entity_t &e, std::initializer_list<Rgba> surfs) {
  e.NumSurfs = int(surfs.size());
  e.Surfs = new SURFS[e.NumSurfs]();
  int n = 0;
  for (const Rgba &s : surfs) {
    // Each surface gets its own name array, so no two share a pointer; "surf" with its terminator
    // takes 5 of the 8 bytes.
    e.Surfs[n].Name = new char[8];
    std::strcpy(e.Surfs[n].Name, "surf");
    e.Surfs[n].r = s.r, e.Surfs[n].g = s.g, e.Surfs[n].b = s.b, e.Surfs[n].a = s.a;
    n++;
  }
}

inline void SetPolys(entity_t &e, std::initializer_list<Poly> polys) {
  e.NumTris = int(polys.size());
  e.Tris = new faces_t[e.NumTris]();
  int n = 0;
  for (const Poly &p : polys) {
    faces_t &f = e.Tris[n++];
    f.NumSides = int(p.corners.size());
    // A polygon without corners still gets a one-int array while NumSides stays 0; a triangle gets
    // exactly three. Corner numbers are copied unchecked, so the caller keeps them in step with
    // SetVerts.
    f.ndx = new int[f.NumSides > 0 ? f.NumSides : 1];
    for (int c = 0; c < f.NumSides; c++) f.ndx[c] = p.corners[c];
    f.Surf = p.surf;
  }
}

}  // namespace enttest
