// The ground test: the patch under an entity, the map's bounds, ground
// level and falling, and shots ending.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/random.h"
#include "../entity_support.h"
#include "../land_support.h"

namespace {

using namespace landtest;

enum { kCamera = 0, kShip = 1, kTank = 2, kShot = 3, kPiece = 4 };

struct Ground : ::testing::Test {
  GrVertex saved[NUMVERTS];
  // Around x 1000, z 400 (vertex column 5, row 2) each neighbour of the
  // cell's low corner has its own height, so a swapped axis, a rounded
  // index or an interpolation shows.
  void SetUp() override {
    std::memcpy(saved, Start, sizeof saved);
    Start[2 * GRIDVERTS + 5].y = 50;
    Start[2 * GRIDVERTS + 6].y = 400;
    Start[3 * GRIDVERTS + 5].y = 500;
    Start[3 * GRIDVERTS + 6].y = 600;
    Start[5 * GRIDVERTS + 2].y = 700;
  }
  void TearDown() override { std::memcpy(Start, saved, sizeof saved); }

  static entity_t Make(int movetype, float x, float y, float z) {
    entity_t e(x, y, z);
    e.movetype = movetype;
    e.rad = 12;  // ground level 50 + 24 at the corner above
    e.ay = 3, e.dy = -7, e.droll = 9;
    return e;
  }
};

TEST_F(Ground, PatchUnderTheEntityByColumnAlongXAndRowAlongZ) {
  const struct {
    float x, z;
    int locid;
  } cases[] = {
      {0, 0, 0},         {767.9f, 768, 1},    {768, 0, 32},       {1000, 1600, 34},
      {24575, 24575, 1023}, {24576, 100, -1}, {100, 24576, -1},   {-100, 100, 0},
      {-800, 100, -1},   {1e30f, 100, -1},    {NAN, 100, -1},
  };
  for (const auto &c : cases) {
    entity_t e = Make(kCamera, c.x, -5000, c.z);
    EXPECT_EQ(e.collide(), 0);
    EXPECT_EQ(e.locid, c.locid) << c.x << "," << c.z;
    // Nothing but the patch changes for a movetype without ground rules.
    EXPECT_EQ(e.y, -5000.0f);
    EXPECT_EQ(e.dy, -7.0f);
  }
}

TEST_F(Ground, ShipsTanksAndPiecesRestOnTheGroundOrFall) {
  const struct {
    int movetype;
    float y;
    float y2, dy, ay, droll;  // afterwards
  } cases[] = {
      {kShip, 74, 74, 5, 0, 0},         // exactly at the ground level: snapped
      {kShip, 10, 74, 5, 0, 0},         // below it: put on it
      {kShip, 74.5f, 74.5f, -7, 3, 9},  // above it: ships do not fall
      {kTank, 74.5f, 74.5f, -7, -80, 9},
      {kTank, -300, 74, 5, 0, 0},
      {kPiece, 200, 200, -7, -80, 9},
      {kPiece, 73, 74, 5, 0, 0},
  };
  for (const auto &c : cases) {
    entity_t e = Make(c.movetype, 1000, c.y, 400);
    EXPECT_EQ(e.collide(), 0);
    EXPECT_EQ(e.locid, 1 * 32 + 0);
    EXPECT_EQ(e.y, c.y2) << c.movetype << " at " << c.y;
    EXPECT_EQ(e.dy, c.dy) << c.movetype << " at " << c.y;
    EXPECT_EQ(e.ay, c.ay) << c.movetype << " at " << c.y;
    EXPECT_EQ(e.droll, c.droll) << c.movetype << " at " << c.y;
    EXPECT_EQ(e.die, 0);
  }
}

TEST_F(Ground, LeavingTheMapReplacesShipsAndTanksAndEndsPieces) {
  const struct {
    int movetype;
    float x, z;
  } cases[] = {
      {kTank, 24600, 400},  // under the bounds limit, but on patch column 32
      {kShip, 24768, 400},  {kShip, -0.5f, 400}, {kTank, 1000, -0.5f},
      {kShip, 1000, 24800}, {kShip, 1e30f, 400}, {kPiece, 24600, 400},
      {kPiece, -0.5f, 400},
  };
  for (const auto &c : cases) {
    entity_t e = Make(c.movetype, c.x, 123, c.z);
    SeedRand(99);
    float wantx = float(Rand() % 24768);
    float wantz = float(Rand() % 24768);
    SeedRand(99);
    EXPECT_EQ(e.collide(), 0);
    if (c.movetype == kPiece) {
      EXPECT_EQ(e.die, 1);
      EXPECT_EQ(e.x, c.x);
    } else {
      EXPECT_EQ(e.die, 0);
      EXPECT_EQ(e.x, wantx) << c.x << "," << c.z;  // x drawn first, then z
      EXPECT_EQ(e.z, wantz) << c.x << "," << c.z;
    }
    EXPECT_EQ(e.y, 123.0f);  // no ground rule this step
    EXPECT_EQ(e.dy, -7.0f);
  }
}

TEST_F(Ground, ShotsEndOffTheMapOrBelowTheGround) {
  const struct {
    float x, y, z;
    int ends;
  } cases[] = {
      {1000, 74, 400, 0},       // exactly at the ground level it flies on
      {1000, 73.9f, 400, 1},
      {1000, 5000, 400, 0},
      {-0.5f, 5000, 400, 1},    // still patch 0 by truncation, but off the map
      {1000, 5000, -0.5f, 1},
      {24576, 5000, 400, 1},
      {1000, 5000, 24576, 1},
  };
  for (const auto &c : cases) {
    entity_t e = Make(kShot, c.x, c.y, c.z);
    EXPECT_EQ(e.collide(), c.ends) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(e.die, c.ends) << c.x << "," << c.y << "," << c.z;
    // A shot is never moved or lifted.
    EXPECT_EQ(e.y, c.y);
    EXPECT_EQ(e.dy, -7.0f);
    EXPECT_EQ(e.ay, 3.0f);
  }
}

}  // namespace
