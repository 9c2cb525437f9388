/*
 * Holds the landscape's shared arrays, zero at start-up; a patch here records only its own state,
 * and generating or drawing one leaves those arrays untouched.
 */
#include "land.h"

float map[MAPWIDTH][MAPWIDTH];
GrVertex Start[NUMVERTS];
GrVertex Trans[NUMVERTS];
light_t lit[NUMVERTS];
landrect_t Rects[NUMRECTS];
int NumLand = 0;
landrect_t *Water = nullptr;

land_t::land_t() {
  WaterRects = nullptr;
  // No id until generate stores its mid.
  id = -1;
  minx = minz = maxx = maxz = 0;
  centerx = centerz = 0;
  numland = numwater = 0;
  rendered = 0;
  // Counts constructions; nothing here lowers it when a patch is destroyed.
  NumLand += 1;
}

int land_t::generate(float, float, int mid) {
  id = mid;
  return 1;
}

int land_t::render(Matrix, float, float, float) {
  rendered = 0;
  return 1;
}

void land_t::castlight(entity_t *) {}

void DoOffsetSquare(int) {}

float Rand1(float base, int) { return base; }

void Genland() {}
