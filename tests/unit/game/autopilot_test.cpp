// The autopilot: target choice, heading to the lead point, the two turn
// ladders, the altitude band, speeds, firing and its rate limits.
#include <algorithm>
#include <cmath>

#include "game/3dmain.h"
#include "game/Things_auto.h"
#include "../world_support.h"

namespace {

using worldtest::World;

const float kUnset = 777;  // a turn rate no rule produces

float Above(float v) { return std::nextafter(v, 1e9f); }
float Below(float v) { return std::nextafter(v, -1e9f); }

struct Autopilot : World {
  // A ship or tank steering itself at the middle of the map, its enemy
  // (a tank standing still) at the given offset.
  entity_t *self = nullptr, *enemy = nullptr;
  void Pair(int movetype, float ex, float ey, float ez, float y = 550) {
    self = Add(movetype, 5, 12000, y, 12000);
    enemy = Add(2, 5, 12000 + ex, y + ey, 12000 + ez);
    self->Enemy = enemy;
  }
  int Shots() {
    int n = 0;
    for (entity_t *e = Head; e; e = e->next) n += e->movetype == 3;
    return n;
  }
};

TEST_F(Autopilot, YawLadderBoundaries) {
  struct Row {
    float err;
    float dyaw, speed;
    int snap;
  } rows[] = {
      {0, 0, 1.0f, 1},
      {-0.5f * kDeg, 0, 1.0f, 1},
      {Below(kDeg), 0, 1.0f, 1},
      {kDeg, kUnset, 0.9f, 0},  // 1 to 1.5 degrees: no rule holds
      {-kDeg, kUnset, 0.9f, 0},
      {1.2f * kDeg, kUnset, 0.9f, 0},
      {1.5f * kDeg, kUnset, 0.9f, 0},
      {-1.5f * kDeg, kUnset, 0.9f, 0},
      {Above(1.5f * kDeg), -kDeg, 1.0f, 0},
      {Below(-1.5f * kDeg), kDeg, 1.0f, 0},
      {5.5f * kDeg, -kDeg, 1.0f, 0},
      {Above(5.5f * kDeg), -5 * kDeg, 0.7f, 0},
      {Below(-5.5f * kDeg), 5 * kDeg, 0.7f, 0},
      {15.5f * kDeg, -5 * kDeg, 0.7f, 0},
      {-15.5f * kDeg, 5 * kDeg, 0.7f, 0},
      {Above(15.5f * kDeg), -15 * kDeg, 0.5f, 0},
      {20 * kDeg, -15 * kDeg, 0.5f, 0},  // the last rule overrides the two before
      {-20 * kDeg, 15 * kDeg, 0.5f, 0},
      {-16384, 15 * kDeg, 0.5f, 0},
  };
  for (const Row &r : rows) {
    float dyaw = kUnset, speed = 0.9f;
    int snap = YawLadder(r.err, &dyaw, &speed);
    EXPECT_EQ(dyaw, r.dyaw) << "error " << r.err / kDeg << " degrees";
    EXPECT_EQ(speed, r.speed) << "error " << r.err / kDeg << " degrees";
    EXPECT_EQ(snap, r.snap) << "error " << r.err / kDeg << " degrees";
  }
}

TEST_F(Autopilot, PitchLadderBoundaries) {
  struct Row {
    float err, dpitch;
    int snap;
  } rows[] = {
      {0, 0, 1},
      {kDeg, 0, 1},
      {-kDeg, 0, 1},
      {Above(kDeg), -kDeg, 0},
      {Below(-kDeg), kDeg, 0},
      {3 * kDeg, -kDeg, 0},
      {Above(3 * kDeg), -3 * kDeg, 0},
      {-3 * kDeg, kDeg, 0},
      {Below(-3 * kDeg), 3 * kDeg, 0},
      {6 * kDeg, -3 * kDeg, 0},
      {Above(6 * kDeg), -6 * kDeg, 0},
      {-6 * kDeg, 3 * kDeg, 0},
      {-40 * kDeg, 6 * kDeg, 0},
  };
  for (const Row &r : rows) {
    float dpitch = kUnset;
    EXPECT_EQ(PitchLadder(r.err, &dpitch), r.snap) << "error " << r.err / kDeg << " degrees";
    EXPECT_EQ(dpitch, r.dpitch) << "error " << r.err / kDeg << " degrees";
  }
}

// The heading toward the lead point, seen through the snap: starting a
// tenth of a degree off it, the entity snaps onto it exactly.
TEST_F(Autopilot, HeadingTowardTheLeadPoint) {
  struct Row {
    float ex, ez;      // enemy offset
    float lx, lz;      // enemy's world velocity
    float heading;
  } rows[] = {
      {0, 10000, 0, 0, 0},           // straight ahead along +z
      {0, -10000, 0, 0, 16384},      // behind
      {10000, 10000, 0, 0, 4096},
      {10000, -10000, 0, 0, 12288},
      {-10000, -10000, 0, 0, 20480},
      {-10000, 10000, 0, 0, 28672},
      {10000, 9000, 0, 1000, 4096},  // led by one second of its motion
      {9000, 10000, 1000, 0, 4096},
      {10000, 0, 0, 0, 0},           // level with it on z: 0 or a half turn
      {-10000, 0, 0, 0, 16384},
      {0, 0, 0, 0, 0},               // on the lead point (n = m = 0): 0
  };
  dt = 0;
  for (const Row &r : rows) {
    Pair(1, r.ex, 0, r.ez);
    enemy->redx = r.lx, enemy->redz = r.lz;
    self->yaw = r.heading + 9;
    if (self->yaw >= 32768) self->yaw -= 32768;
    Step(self);
    EXPECT_NEAR(self->yaw, r.heading, 1e-3) << "enemy at " << r.ex << ", " << r.ez;
    EXPECT_EQ(self->dyaw, 0);
    while (Head) delete Head;
  }
}

// Pitch of ships: the altitude band far from the lead point, the climb
// angle toward it when near; (y, enemy offset, pitch before) give dpitch
// and pitch after.
TEST_F(Autopilot, AltitudeBandAndPitchTowardANearTarget) {
  struct Row {
    float y, ex, ey, ez, pitch;
    float dpitch, pitchAfter;
  } rows[] = {
      {550, 0, 0, 9000, 0, 0, 0},                // in the band: level
      {500, 0, 0, 9000, 0, 0, 0},
      {600, 0, 0, 9000, 0, 0, 0},
      {450, 0, 0, 9000, 0, -6 * kDeg, 0},        // below: 10 degrees nose up
      {650, 0, 0, 9000, 0, 6 * kDeg, 0},
      {450, 0, 0, 9000, 32768 - 10 * kDeg, 0, 32768 - 10 * kDeg},
      {550, 0, -2000, 2000, 4100, 0, 4096},      // 45 degrees down toward it
      {550, 0, -2000, 2000, 0, 6 * kDeg, 0},
      {550, 0, 2000, 2000, 28677, 0, 28672},     // 45 degrees up
  };
  dt = 0;
  for (const Row &r : rows) {
    Pair(1, r.ex, r.ey, r.ez, r.y);
    self->pitch = r.pitch;
    Step(self);
    SCOPED_TRACE(testing::Message() << "y " << r.y << " enemy " << r.ey << ", " << r.ez
                                    << " pitch " << r.pitch);
    EXPECT_NEAR(self->dpitch, r.dpitch, 1e-3);
    EXPECT_NEAR(self->pitch, r.pitchAfter, 0.05);
    while (Head) delete Head;
  }
}

// On top of the lead point there is no climb angle: the band's pitch
// stands and the ship still slows down for a near target.
TEST_F(Autopilot, OnTheLeadPointKeepsTheBandPitch) {
  Pair(1, 0, 0, 0, 450);
  self->pitch = 32768 - 10 * kDeg + 1;
  dt = 0;
  Step(self);
  EXPECT_NEAR(self->pitch, 32768 - 10 * kDeg, 0.01);
  EXPECT_EQ(self->dz, 200);
  EXPECT_FALSE(std::isnan(self->yaw));
  while (Head) delete Head;

  // A hair above it, where the square of the height underflows: the
  // rounded distance comes out below the height, p/u a little above 1,
  // and the climb angle is taken as straight down.
  self = Add(1, 5, 12000, 5.29131e-20f, 12000);
  self->Enemy = Add(2, 5, 12000, 0, 12000);
  Step(self);
  EXPECT_NEAR(self->dpitch, 6 * kDeg, 1e-3);
  EXPECT_EQ(self->pitch, 0);
}

// Speed and firing by distance to the lead point and heading error:
// (movetype, distance, error in degrees) give the speed and the shots made.
TEST_F(Autopilot, SpeedsAndFiringRange) {
  struct Row {
    int movetype;
    float distance, error;
    float speed;
    int shots;
  } rows[] = {
      {1, 9000, 0, 1000, 0},
      {1, 9000, 10, 700, 0},
      {1, 9000, 20, 500, 0},
      {1, 4000, 0, 1000, 0},  // near means strictly nearer than 4000
      {1, 3999, 0, 200, 0},
      {1, 3000, 0, 200, 0},  // near, slow, but not yet firing
      {1, 2001, 20, 200, 0},
      {1, 2000, 20, 200, 0},
      {1, 1999, 20, 200, 1},  // firing does not depend on where it points
      {2, 9000, 20, 150, 0},
      {2, 4001, 0, 150, 0},
      {2, 4000, 0, 150, 0},
      {2, 3999, 0, 150, 2},
  };
  dt = 0;
  for (const Row &r : rows) {
    Pair(r.movetype, 0, 0, r.distance);
    self->yaw = r.error * kDeg;
    Step(self);
    SCOPED_TRACE(testing::Message() << "movetype " << r.movetype << " distance " << r.distance
                                    << " error " << r.error);
    EXPECT_EQ(self->dz, r.speed);
    EXPECT_EQ(Shots(), r.shots);
    while (Head) delete Head;
  }
}

TEST_F(Autopilot, ShipShotAndItsRateLimit) {
  Pair(1, 0, 0, 1999);
  self->yaw = 100, self->pitch = 0;
  dt = 0;
  Step(self);
  ASSERT_EQ(Shots(), 1);
  entity_t *shot = Tail;
  EXPECT_EQ(shot->Owner, self);
  EXPECT_EQ(shot->movetype, 3);
  EXPECT_EQ(shot->dz, 800);  // the near-target speed plus 600
  EXPECT_EQ(shot->yaw, self->yaw);
  EXPECT_EQ(shot->x, self->x);
  EXPECT_EQ(shot->rad, 7);
  EXPECT_EQ(shot->thinktime, GameTime + 3);
  EXPECT_EQ(shot->light, 1);
  EXPECT_EQ(shot->lightr, 255);
  EXPECT_EQ(shot->lightg, 10);
  EXPECT_EQ(shot->lightb, 255);
  EXPECT_EQ(shot->lighta, 64);
  EXPECT_EQ(shot->lighth, 4);
  EXPECT_EQ(self->MyShootTime, GameTime + 0.4);

  GameTime = self->MyShootTime;  // not yet: the limit must have passed
  Step(self);
  EXPECT_EQ(Shots(), 1);
  GameTime += 0.016;
  Step(self);
  EXPECT_EQ(Shots(), 2);
}

// A tank driving straight along heading t fires its pair side by side:
// one 2 units to its left, one 2 to its right, whatever the heading (at
// 45 degrees sine and cosine are equal and would hide swapped axes).
TEST_F(Autopilot, TankTwinShotPlacementAndRateLimit) {
  for (float t : {4096.0f, 1000.0f, 20000.0f}) {
    SCOPED_TRACE(t);
    // The lead point along the heading, 2000 away.
    double a = t * 2 * M_PI / 32768;
    Pair(2, float(2000 * std::sin(a)), 0, float(2000 * std::cos(a)));
    self->yaw = t;
    self->redx = float(150 * std::sin(a)), self->redz = float(150 * std::cos(a));
    dt = 0;
    Step(self);
    ASSERT_EQ(Shots(), 2);
    entity_t *lit = Tail->prev, *dark = Tail;
    EXPECT_NEAR(lit->x - 12000, -2 * std::sin(a), 1e-3);
    EXPECT_NEAR(lit->z - 12000, 2 * std::cos(a), 1e-3);
    EXPECT_NEAR(dark->x - 12000, 2 * std::sin(a), 1e-3);
    EXPECT_NEAR(dark->z - 12000, -2 * std::cos(a), 1e-3);
    for (entity_t *s : {lit, dark}) {
      EXPECT_EQ(s->Owner, self);
      EXPECT_EQ(s->dz, 500);
      EXPECT_NEAR(s->yaw, t, 0.01);  // aimed along the heading to the lead point
      EXPECT_NEAR(s->pitch, 0, 1e-3);
      EXPECT_EQ(s->rad, 3);
      EXPECT_EQ(s->thinktime, GameTime + 4);
      EXPECT_EQ(s->movetype, 3);
    }
    EXPECT_EQ(lit->light, 1);
    EXPECT_EQ(lit->lightg, 255);
    EXPECT_EQ(lit->lightb, 10);
    EXPECT_EQ(dark->light, 0);
    EXPECT_EQ(dark->nolight, 1);
    EXPECT_EQ(self->MyShootTime, GameTime + 1.0);
    while (Head) delete Head;
  }
  // The rate limit: another pair only once a second has passed.
  Pair(2, 2000, 0, 2000);
  dt = 0;
  Step(self);
  ASSERT_EQ(Shots(), 2);
  GameTime += 0.992;
  Step(self);
  EXPECT_EQ(Shots(), 2);
  GameTime += 0.016;
  Step(self);
  EXPECT_EQ(Shots(), 4);
}

TEST_F(Autopilot, TankHalvesItsTurnAndHoldsItsPitch) {
  Pair(2, 0, 0, 9000);
  self->yaw = 20 * kDeg;
  self->dpitch = 50;
  dt = 0;
  Step(self);
  EXPECT_EQ(self->dyaw, -15 * kDeg / 2);
  EXPECT_EQ(self->dpitch, 0);
  // Inside the 1 to 1.5 degree band the rate is kept, and halved again.
  self->yaw = 1.2f * kDeg;
  self->dyaw = 40;
  Step(self);
  EXPECT_EQ(self->dyaw, 20);
}

TEST_F(Autopilot, TargetChoice) {
  entity_t *me = Add(1, 5, 12000, 550, 12000);
  Add(3, 0, 12001, 550, 12000);                // a shot right beside it: no target
  Add(4, 0, 12002, 550, 12000);                // nor a piece
  entity_t *far = Add(2, 5, 12000, 550, 15000);
  entity_t *tie1 = Add(1, 5, 12000, 550, 9000);  // 2500 to its lead point
  tie1->redz = 500;
  entity_t *tie2 = Add(2, 5, 14500, 550, 12000);       // 2500, later in the list
  dt = 0;
  Step(me);
  EXPECT_EQ(me->Enemy, tie1);
  // The choice persists though another comes nearer.
  far->z = 12100;
  Step(me);
  EXPECT_EQ(me->Enemy, tie1);
  me->Enemy = nullptr;
  Step(me);
  EXPECT_EQ(me->Enemy, far);
  // Flag 4 never searches.
  me->flag = 4;
  me->Enemy = nullptr;
  Step(me);
  EXPECT_EQ(me->Enemy, nullptr);
  (void)tie2;
}

// Alone in the world: no target, and no steering without one.
TEST_F(Autopilot, NothingToHuntLeavesTheRatesAlone) {
  entity_t *me = Add(1, 5, 12000, 550, 12000);
  me->dyaw = 33, me->dpitch = 44, me->dz = 128, me->yaw = 5;
  Camera.next = me;
  Camera.iyaw = 7;
  dt = 0;
  Step(me);
  EXPECT_EQ(me->Enemy, nullptr);
  EXPECT_EQ(me->dyaw, 33);
  EXPECT_EQ(me->dpitch, 44);
  EXPECT_EQ(me->dz, 128);
  EXPECT_EQ(Camera.iyaw, 7);
}

TEST_F(Autopilot, CameraLooksTowardTheTarget) {
  Pair(1, 0, 0, 9000, 450);  // heading 0, 10 degrees nose up wanted
  self->yaw = 30 * kDeg;
  Camera.next = self;
  Camera.dpitch = -50;
  dt = 0;
  Step(self);
  EXPECT_NEAR(Camera.iyaw, -30 * kDeg, 1e-3);
  EXPECT_NEAR(Camera.ipitch, -10 * kDeg, 1e-3);
  EXPECT_EQ(Camera.dpitch, 0);
  // Another entity's autopilot leaves the camera alone.
  Camera.next = enemy;
  Camera.dpitch = -50;
  Step(self);
  EXPECT_EQ(Camera.dpitch, -50);
}

// Shots in flight per shooter are bounded by the rate limit and the
// lifetime: a ship fires at most every 0.4 s and its shots live 3 s, so at
// most 8 of them fly at once; a tank fires a pair at most every second and
// its shots live 4 s, so at most 8 as well. Here nothing is hit, so every
// shot lives until its time is up.
TEST_F(Autopilot, ShotsInFlightAreBoundedPerShooter) {
  entity_t *ship = Add(1, 5, 12000, 550, 12000);
  ship->Enemy = Add(1, 0, 12000, 550, 13000);
  entity_t *tank = Add(2, 5, 8000, 100, 8000);
  tank->Enemy = Add(2, 0, 8000, 100, 9000);
  int most[2] = {0, 0};
  dt = 0.016;
  for (int frame = 0; frame < 1500; frame++) {
    GameTime += dt;
    MovePass();
    int n[2] = {0, 0};
    for (entity_t *e = Head; e; e = e->next)
      if (e->movetype == 3) n[e->Owner == tank]++;
    for (int i = 0; i < 2; i++) most[i] = std::max(most[i], n[i]);
  }
  EXPECT_EQ(most[0], 8);
  EXPECT_GE(most[1], 2);
  EXPECT_LE(most[1], 8);
}

}  // namespace
