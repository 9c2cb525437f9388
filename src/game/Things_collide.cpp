// The ground test at the end of every motion step: the patch under the
// entity, the map's bounds, the ground level, falling, and shots ending.
#include "game/Things.h"
#include "game/land.h"

// Ships, tanks and pieces stay below this on x and z (129 vertex spacings);
// one that leaves is put back at a random place below it.
static const float kBoundsLimit = 24768;
static const int kReplaceRange = 24768;
static const float kFall = -80;       // downward acceleration of tanks and pieces
static const float kGroundLift = 5;   // upward speed after touching the ground

// Which cell of size `size` the coordinate v falls in, truncated toward
// zero; -1 for a coordinate too large (or not a number) to give a cell.
static int Cell(float v, float size) {
  float q = v / size;
  if (!(q > -1e9f && q < 1e9f)) return -1;
  return int(q);
}

// The ground under the entity: the height of the grid vertex at the low
// corner of its cell (no interpolation), raised by twice the radius.
// The position must be on the map.
static float GroundLevel(const entity_t &e) {
  int vx = Cell(e.x, kGridSep), vz = Cell(e.z, kGridSep);
  return Start[vz * GRIDVERTS + vx].y + 2 * e.rad;
}

int entity_t::collide() {
  int lx = Cell(x, kPatchSize), lz = Cell(z, kPatchSize);
  if (lx >= 0 && lx < kPatchesPerSide && lz >= 0 && lz < kPatchesPerSide)
    locid = lx * kPatchesPerSide + lz;
  else
    locid = -1;

  if (movetype == kMoveShip || movetype == kMoveTank || movetype == kMovePiece) {
    if (x < 0 || x >= kBoundsLimit || z < 0 || z >= kBoundsLimit || locid < 0) {
      if (movetype == kMovePiece) {
        die = 1;
      } else {
        x = float(Random(kReplaceRange));
        z = float(Random(kReplaceRange));
      }
      return 0;
    }
    float g = GroundLevel(*this);
    if (y > g) {
      if (movetype != kMoveShip) ay = kFall;  // ships hold their height themselves
    } else {
      y = g;
      droll = 0;
      dy = kGroundLift;
      ay = 0;
    }
    return 0;
  }

  if (movetype == kMoveShot) {
    // A small negative coordinate still truncates to patch 0: it ends the
    // shot here, before the ground lookup.
    if (locid == -1 || x < 0 || z < 0) {
      die = 1;
      return 1;
    }
    if (y < GroundLevel(*this)) {
      die = 1;
      return 1;
    }
  }
  return 0;
}
