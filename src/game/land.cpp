#include "game/land.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/3dmain_clip.h"
#include "game/3dmain_clock.h"
#include "game/3dmain_stats.h"
#include "game/3dmain_view.h"
#include "game/random.h"
#include "game/winstuff.h"

float map[MAPWIDTH][MAPWIDTH];
GrVertex Start[NUMVERTS];
GrVertex Trans[NUMVERTS];
light_t lit[NUMVERTS];
landrect_t Rects[NUMRECTS];
int NumLand = 0;
landrect_t *Water = nullptr;

static const float kNearReach = 384;   // a camera this close to a patch always draws it
static const float kLightReach = 1536; // lights farther than this from a patch skip it
static const float kBaseLight = 0.75f; // light factor of a vertex before any light

int Random(int n) { return Rand() % n; }

// Adds 786432 and takes it away again: the float sum keeps four bits
// below the point, so the result is snapped to 1/16 pixel without a
// rounding call.
float Snap16(float v) {
  float t = float(double(v) + 786432.0);
  return float(double(t) - 786432.0);
}

float Rand1(float base, int delta) {
  int r = Random(2048);
  return base + (r % delta) - delta / 2;
}

void DoOffsetSquare(int width) {
  map[0][0] = float(Random(128));

  // Square-square subdivision: every pass doubles the density of control
  // points and halves the noise. All indices wrap, so the map is a torus.
  int s = width, o = 0;
  while (s > 1) {
    int range = s;
    for (int x1 = o; x1 < width; x1 += s) {
      for (int y1 = o; y1 < width; y1 += s) {
        int x2 = (x1 + s) % width;
        int y2 = (y1 + s) % width;
        float i1 = map[x1][y1], i2 = map[x2][y1], i3 = map[x1][y2], i4 = map[x2][y2];
        float p1 = (9 * i1 + 3 * i2 + 3 * i3 + i4) / 16;
        float p2 = (3 * i1 + 9 * i2 + i3 + 3 * i4) / 16;
        float p3 = (3 * i1 + i2 + 9 * i3 + 3 * i4) / 16;
        float p4 = (i1 + 3 * i2 + 3 * i3 + 9 * i4) / 16;
        p1 = Rand1(p1, range);
        p2 = Rand1(p2, range);
        p3 = Rand1(p3, range);
        p4 = Rand1(p4, range);
        int x3 = (x1 + s / 4) % width;
        int y3 = (y1 + s / 4) % width;
        x2 = (x3 + s / 2) % width;
        y2 = (y3 + s / 2) % width;
        // In the last pass (s / 4 == 0) this rewrites the square's own
        // corner, which a later square at the wrapping edge reads: the
        // visiting order is part of the result.
        map[x3][y3] = p1;
        map[x2][y3] = p2;
        map[x3][y2] = p3;
        map[x2][y2] = p4;
      }
    }
    o = s / 4;
    s = s / 2;
  }

  float miny = map[0][0], maxy = map[0][0];
  for (int i = 0; i < width; i++)
    for (int j = 0; j < width; j++) {
      if (map[i][j] > maxy) maxy = map[i][j];
      if (map[i][j] < miny) miny = map[i][j];
    }
  std::snprintf(MyS, sizeof MyS, "%f %f %f", map[0][0], maxy, miny);
  Print(MyS);

  // Double the heights and raise three rings of walls around the 129 x 129
  // cells the grid uses; the tests run along whole rows and columns.
  const float difx = 2.0f;
  for (int i = 0; i < width; i++)
    for (int j = 0; j < width; j++) {
      float &v = map[i][j];
      v *= difx;
      if ((i == 0 || j == 0 || i == 128 || j == 128) && v < 1024) v = 1024;
      if ((i == 1 || j == 1 || i == 127 || j == 127) && v < 196) v = 196;
      if ((i == 2 || j == 2 || i == 126 || j == 126) && v < 16) v = 16;
    }
}

void HeightColour(float y, float *r, float *g, float *b) {
  int h = int(y);
  int colg = h < 0 ? 0 : h > 255 ? 255 : h;
  int colb = h > 192 ? 4 * h - 768 : h > 0 ? 0 : -h;
  if (colb > 255) colb = 255;
  int colr = h > 192 ? 4 * h - 768 : 5;
  if (colr > 255) colr = 255;
  if (colr < 32) colr = 32;
  if (colg < 32) colg = 32;
  if (colb < 32) colb = 32;
  *r = float(colr);
  *g = float(colg);
  *b = float(colb);
}

void Genland() {
  DoOffsetSquare(MAPWIDTH);

  for (int dz = 0; dz < GRIDVERTS; dz++)
    for (int dx = 0; dx < GRIDVERTS; dx++) {
      int cnt = dz * GRIDVERTS + dx;
      GrVertex &v = Start[cnt];
      v.x = dx * kGridSep;
      v.z = dz * kGridSep;
      v.y = map[dx][dz];
      HeightColour(v.y, &v.r, &v.g, &v.b);
      v.a = 255;
      Trans[cnt].a = 255;
    }

  int crn = 0;
  for (int q = 0; q < NUMRECTS; q++) {
    landrect_t &r = Rects[q];
    r.corn[0] = crn;
    r.corn[1] = crn + 1;
    r.corn[2] = crn + GRIDVERTS + 1;
    r.corn[3] = crn + GRIDVERTS;
    float sx = 0, sz = 0;
    for (int c = 0; c < 4; c++) {
      sx += Start[r.corn[c]].x;
      sz += Start[r.corn[c]].z;
    }
    r.CentX = int(sx / 4);
    r.CentZ = int(sz / 4);
    crn += 1;
    if ((crn + 1) % GRIDVERTS == 0) crn += 1;  // no quad starts at a row's last vertex
  }

  int cnt = 0;
  for (int cx = 0; cx < kPatchesPerSide; cx++)
    for (int cz = 0; cz < kPatchesPerSide; cz++) {
      land[cnt].generate(cx * kPatchSize, cz * kPatchSize, cnt);
      cnt += 1;
    }
}

land_t::land_t() {
  WaterRects = nullptr;
  id = -1;
  minx = minz = maxx = maxz = 0;
  centerx = centerz = 0;
  numland = numwater = 0;
  rendered = 0;
  NumLand += 1;
}

int land_t::generate(float x, float z, int mid) {
  id = mid;
  minx = x;
  minz = z;
  maxx = x + kPatchSize;
  maxz = z + kPatchSize;
  centerx = pntx[4] = (minx + maxx) / 2;
  centerz = pntz[4] = (minz + maxz) / 2;
  pntx[0] = pntx[1] = minx;
  pntx[2] = pntx[3] = maxx;
  pntz[0] = pntz[2] = minz;
  pntz[1] = pntz[3] = maxz;
  for (int n = 0; n < 5; n++) pnty[n] = 0;
  numland = 16;
  numwater = 0;

  // Quad centres never lie on a patch border, so each quad lands in
  // exactly one patch; border vertices are shared.
  int nr = 0;
  for (int q = 0; q < NUMRECTS && nr < 16; q++)
    if (minx < Rects[q].CentX && Rects[q].CentX < maxx && minz < Rects[q].CentZ &&
        Rects[q].CentZ < maxz)
      MyRects[nr++] = q;
  int nv = 0;
  for (int v = 0; v < NUMVERTS && nv < 25; v++)
    if (minx <= Start[v].x && Start[v].x <= maxx && minz <= Start[v].z && Start[v].z <= maxz)
      MyVerts[nv++] = v;
  return 1;
}

// True while vertex h still waits for this frame's transform and light.
// The stamp is a float, so it is compared with the game time rounded the
// same way; otherwise a time that rounds down would never look finished
// and every later patch would redo (and relight) the vertex.
static bool Unstamped(int h) { return Start[h].oow < float(GameTime); }

void LandNewView(const Matrix rot, float x, float y, float z) {
  static Matrix lastRot;
  static float lastEye[3], lastTime = -1;
  const float now = float(GameTime);
  const bool moved = std::memcmp(lastRot, rot, sizeof lastRot) != 0 || lastEye[0] != x ||
                     lastEye[1] != y || lastEye[2] != z;
  // The stamps keep each vertex as it was done for the view of its game
  // time. While that time stands (the game paused) the eye can still turn
  // and move; the old screen positions would then tear holes in the
  // ground, so every vertex done for the old view waits to be done again.
  if (moved && now == lastTime && now > 0)
    for (int h = 0; h < NUMVERTS; h++)
      if (Start[h].oow == now) Start[h].oow = 0;
  std::memcpy(lastRot, rot, sizeof lastRot);
  lastEye[0] = x, lastEye[1] = y, lastEye[2] = z;
  lastTime = now;
}

// True when the ground point (px, pz) lies inside the view footprint: on
// the inner side of all three of its edges.
static inline bool InFootprint(float px, float pz) {
  return px * Tridz[0] + pz * Tridx[0] < Trib[0] && px * Tridz[1] + pz * Tridx[1] < Trib[1] &&
         px * Tridz[2] + pz * Tridx[2] < Trib[2];
}

int land_t::render(Matrix rot, float x, float y, float z) {
  rendered = 0;
  int vis = 0;
  if (minx - kNearReach <= x && x <= maxx + kNearReach && minz - kNearReach <= z &&
      z <= maxz + kNearReach) {
    vis = 2;
  } else {
    for (int n = 0; n < 5 && !vis; n++)
      if (InFootprint(pntx[n], pntz[n])) vis = 1;
  }
  rendered = vis;
  if (!vis) return 1;

  const float now = float(GameTime);  // the stamp, rounded as Unstamped compares it
  const float m00 = rot[0][0], m01 = rot[0][1], m02 = rot[0][2], m10 = rot[1][0], m11 = rot[1][1],
              m12 = rot[1][2], m20 = rot[2][0], m21 = rot[2][1], m22 = rot[2][2], m30 = rot[3][0],
              m31 = rot[3][1], m32 = rot[3][2];
  for (int n = 0; n < 25; n++) {
    int h = MyVerts[n];
    if (!Unstamped(h)) continue;
    GrVertex &t = Trans[h];
    const float ex = Start[h].x - x, ey = Start[h].y - y, ez = Start[h].z - z;
    lit[h].r = lit[h].g = lit[h].b = kBaseLight;
    // Into the camera's frame as PointMatMult turns it, term by term.
    const float cx = ex * m00 + ey * m10 + ez * m20 + m30;
    const float cy = ex * m01 + ey * m11 + ez * m21 + m31;
    const float cz = ex * m02 + ey * m12 + ez * m22 + m32;
    t.z = cz;
    // Behind the eye 1/z is meaningless; such a vertex only reaches the
    // rasteriser through the near-plane cut, which recomputes it.
    t.ooz = t.oow = 1 / cz;
    t.x = Snap16(cx * Camzoomx * t.oow + wHWidth);
    t.y = Snap16(cy * Camzoomy * t.oow + wHHeight);
  }

  for (entity_t *e = Head; e; e = e->next)
    if (e->light && minx - kLightReach < e->x && e->x < maxx + kLightReach &&
        minz - kLightReach < e->z && e->z < maxz + kLightReach)
      castlight(e);

  for (int n = 0; n < 25; n++) {
    int h = MyVerts[n];
    if (!Unstamped(h)) continue;
    float r = Start[h].r * lit[h].r, g = Start[h].g * lit[h].g, b = Start[h].b * lit[h].b;
    Trans[h].r = r > 255 ? 255 : r;
    Trans[h].g = g > 255 ? 255 : g;
    Trans[h].b = b > 255 ? 255 : b;
    Start[h].oow = now;
  }

  for (int n = 0; n < 16; n++) {
    const landrect_t &q = Rects[MyRects[n]];
    int i = q.corn[0], j = q.corn[1], k = q.corn[2], l = q.corn[3];
    const GrVertex &Ti = Trans[i], &Tj = Trans[j], &Tk = Trans[k], &Tl = Trans[l];
    AttCount += 2;
    int back1 = 2, back2 = 2;
    if (Ti.z < 1 && Tj.z < 1 && Tk.z < 1 && Tl.z < 1) continue;
    if (!(Ti.z < 1) && !(Tj.z < 1) && !(Tk.z < 1) && !(Tl.z < 1)) {
      // Counter-clockwise on the screen (y up) faces the eye.
      back1 = (Tj.x - Ti.x) * (Tk.y - Ti.y) - (Tj.y - Ti.y) * (Tk.x - Ti.x) > 0 ? 1 : 0;
      back2 = (Tl.x - Tk.x) * (Ti.y - Tk.y) - (Tl.y - Tk.y) * (Ti.x - Tk.x) > 0 ? 1 : 0;
      if (!back1 && !back2) continue;
    }
    // Which triangles may reach behind the near plane decides the path:
    // triangle 1 is (i, j, k), triangle 2 is (k, l, i).
    bool clip1, clip2;
    if (Ti.z < 1 || Tk.z < 1) {
      clip1 = clip2 = true;
    } else if (Tj.z < 1) {
      // With l behind as well, triangle 2 reaches behind the eye too and
      // must be cut rather than handed on with a meaningless corner.
      clip1 = true, clip2 = Tl.z < 1;
    } else if (Tl.z < 1) {
      clip1 = false, clip2 = true;
    } else {
      clip1 = clip2 = false;
    }
    if (back1) {
      if (clip1)
        MyDrawTriangleTooClose(Ti, Tj, Tk, Start[i], Start[j], Start[k], rot, x, y, z);
      else
        guDrawTriangleWithClip(&Ti, &Tj, &Tk);
    }
    if (back2) {
      if (clip2)
        MyDrawTriangleTooClose(Tk, Tl, Ti, Start[k], Start[l], Start[i], rot, x, y, z);
      else
        guDrawTriangleWithClip(&Tk, &Tl, &Ti);
    }
    TryCount += 2;
  }
  return 1;
}

void land_t::castlight(entity_t *Other) {
  float al2 = (Other->lighta * Other->lighth) * (Other->lighta * Other->lighth);
  if (!Other->light) return;
  for (int n = 0; n < 25; n++) {
    int h = MyVerts[n];
    if (!Unstamped(h)) continue;  // finished this frame by an earlier patch
    light_t &L = lit[h];
    AddLight(L, *Other, al2, Start[h]);
    if (L.r < 0) L.r = 0;
    if (L.g < 0) L.g = 0;
    if (L.b < 0) L.b = 0;
  }
}
