// The landscape: fractal height map, the 129 x 129 vertex grid, its quads
// and the 32 x 32 patches that are culled, lit and drawn as units.
#pragma once
#include "glide.h"
#include "math3d.h"
#include "Things.h"

#define MAPWIDTH 256
#define GRIDVERTS 129      // vertices per grid row
#define GRIDQUADS 128      // quads per grid row
#define NUMVERTS (GRIDVERTS * GRIDVERTS)
#define NUMRECTS (GRIDQUADS * GRIDQUADS)
#define NUMPATCHES 1024

struct landrect_t {
  int corn[4];  // Start indices: (qx, qz), (qx+1, qz), (qx+1, qz+1), (qx, qz+1)
  float s[4], t[4];
  int texture;
  unsigned char r[4], g[4], b[4], a[4];
  int CentX, CentZ;
};

class land_t {
 public:
  int MyRects[16];
  int *WaterRects;
  int numwater;
  int numland;
  float centerx, centerz;
  int id;
  float pntx[5], pnty[5], pntz[5];
  float minx, maxx, minz, maxz;
  int MyVerts[25];
  int rendered;

  land_t();
  int generate(float x, float z, int mid);
  int render(Matrix rot, float x, float y, float z);
  void castlight(entity_t *Other);
};

extern float map[MAPWIDTH][MAPWIDTH];
extern GrVertex Start[NUMVERTS];
extern GrVertex Trans[NUMVERTS];
extern light_t lit[NUMVERTS];
extern landrect_t Rects[NUMRECTS];
extern land_t *land;
extern int NumLand;
extern landrect_t *Water;

// Fills map[0..width-1][0..width-1] and raises the border walls.
void DoOffsetSquare(int width);
// base + a random integer in [-delta/2, delta/2).
float Rand1(float base, int delta);
// Builds the height map, the grid, the quads and the patches.
void Genland();
