// The landscape: fractal height map, the 129 x 129 vertex grid, its quads
// and the 32 x 32 patches that are culled, lit and drawn as units.
#pragma once
#include "compat/glide.h"
#include "game/math3d.h"
#include "game/Things.h"

#define MAPWIDTH 256
#define GRIDVERTS 129      // vertices per grid row
#define GRIDQUADS 128      // quads per grid row
#define NUMVERTS (GRIDVERTS * GRIDVERTS)
#define NUMRECTS (GRIDQUADS * GRIDQUADS)
#define NUMPATCHES 1024

constexpr float kGridSep = 192;       // world units between two grid vertices
constexpr float kPatchSize = 768;     // a patch is 4 x 4 quads
constexpr int kPatchesPerSide = 32;   // NUMPATCHES = 32 x 32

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
  int rendered;  // last visibility: 0 hidden, 1 in the footprint, 2 eye near

  // Counts the patch into NumLand; the rest is set by generate.
  land_t();
  // Sets up patch number mid with its low corner at (x, z): bounds, test
  // points, its 16 quads and 25 vertices. Returns 1.
  int generate(float x, float z, int mid);
  // Draws the patch for the view rot from eye (x, y, z) if the eye is near
  // or a test point lies in the view footprint; sets rendered. Each vertex
  // is transformed and lit once per game time. Returns 1.
  int render(Matrix rot, float x, float y, float z);
  // Adds the light of entity Other to the patch's vertices not yet
  // finished in this frame.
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
// Base colour of ground at height y: blue at and below 0 (brighter when
// deeper), green up to 192 (brighter when higher), then red and blue climb
// to white from 256 up; every component at least 32.
void HeightColour(float y, float *r, float *g, float *b);
// Builds the height map, the grid, the quads and the patches.
void Genland();
// Called with each frame's view before its patches are drawn: when the
// game time has not moved since the last view but the view has, the
// vertices are done again for it.
void LandNewView(const Matrix rot, float x, float y, float z);
// A pseudo-random integer in [0, n), from the generator seeded at start-up.
int Random(int n);
// A screen coordinate snapped to 1/16 pixel, as every projection does.
float Snap16(float v);
