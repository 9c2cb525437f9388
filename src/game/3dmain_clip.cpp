// The near-plane clipping of landscape triangles: the part of a triangle in
// front of Z = 1 drawn as one triangle or two.
#include "game/3dmain_clip.h"

#include "game/3dmain_stats.h"
#include "game/3dmain_view.h"
#include "game/Things.h"
#include "game/land.h"

// The near-plane point on the edge from working vertex a to b: placed from
// the camera-space positions in oldv (the screen positions of vertices
// behind the plane are meaningless), coloured from the lit vertices.
static GrVertex NearPoint(const GrVertex &va, const GrVertex &vb, const GrVertex &oa,
                          const GrVertex &ob, GrVertex out) {
  float t = (1 - oa.z) / (ob.z - oa.z);
  float px = oa.x + t * (ob.x - oa.x);
  float py = oa.y + t * (ob.y - oa.y);
  out.x = Snap16(px * Camzoomx + wHWidth);
  out.y = Snap16(py * Camzoomy + wHHeight);
  out.z = out.ooz = out.oow = 1;
  out.r = va.r + t * (vb.r - va.r);
  out.g = va.g + t * (vb.g - va.g);
  out.b = va.b + t * (vb.b - va.b);
  out.a = va.a + t * (vb.a - va.a);
  return out;
}

int MyDrawTriangleTooClose(GrVertex bad1, GrVertex bad2, GrVertex bad3, GrVertex old1,
                           GrVertex old2, GrVertex old3, Matrix rot, float x, float y, float z) {
  int ch1 = bad1.z < 1, ch2 = bad2.z < 1, ch3 = bad3.z < 1;
  int numbad = ch1 + ch2 + ch3;
  if (numbad == 3) {
    TryCount -= 1;
    return 0;
  }
  if (numbad == 0) {
    guDrawTriangleWithClip(&bad1, &bad2, &bad3);
    return 1;
  }

  GrVertex *old[3] = {&old1, &old2, &old3};
  for (GrVertex *o : old) {
    o->x -= x;
    o->y -= y;
    o->z -= z;
    PointMatMult(o, o, rot);
  }

  // Rotate cyclically, keeping the winding: two behind go first, one
  // behind goes last.
  GrVertex *bad[3] = {&bad1, &bad2, &bad3};
  int first;
  if (numbad == 2)
    first = ch1 && ch2 ? 0 : ch2 && ch3 ? 1 : 2;
  else
    first = ch3 ? 0 : ch1 ? 1 : 2;
  GrVertex newv[4], oldv[3];
  for (int n = 0; n < 3; n++) {
    newv[n] = *bad[(first + n) % 3];
    oldv[n] = *old[(first + n) % 3];
  }

  if (numbad == 2) {
    newv[0] = NearPoint(newv[0], newv[2], oldv[0], oldv[2], newv[0]);
    newv[1] = NearPoint(newv[1], newv[2], oldv[1], oldv[2], newv[1]);
    guDrawTriangleWithClip(&newv[0], &newv[1], &newv[2]);
    return 1;
  }

  // One behind: the part in front is a quadrilateral, drawn as two
  // triangles (the second winds the other way; the rasteriser takes both).
  GrVertex behind = newv[2];
  newv[2] = NearPoint(newv[0], behind, oldv[0], oldv[2], newv[2]);
  newv[3] = NearPoint(newv[1], behind, oldv[1], oldv[2], GrVertex{});
  guDrawTriangleWithClip(&newv[0], &newv[1], &newv[2]);
  guDrawTriangleWithClip(&newv[1], &newv[2], &newv[3]);
  AttCount += 1;
  TryCount += 1;
  return 1;
}
