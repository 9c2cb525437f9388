// Hits: the pair test, the three kinds of hit with their pieces, revenge,
// camera moves and respawns, and what happens when a piece or a shot
// cannot be allocated.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "game/3dmain.h"
#include "game/myJoy.h"
#include "game/random.h"
#include "../nothrow_refusal.h"
#include "../world_support.h"

namespace {

using worldtest::World;

struct Hits : World {
  void TearDown() override {
    nothrow_refusal::refuseAll = false;
    World::TearDown();
  }
  // A shot of owner at (x, y, z), as the weapons make it.
  static entity_t *Shot(entity_t *owner, float x, float y, float z) {
    entity_t *s = Add(3, 0, x, y, z);
    s->setsize(-5, -5, -5, 5, 5, 5);
    s->Owner = owner;
    s->thinktime = GameTime + 3;
    return s;
  }
};

// Two entities of rad 10 and 7 (r = 17) with the given separations now
// and at the start of the step.
TEST_F(Hits, PairTestOnTheBoxAndTheSweptAverage) {
  struct Row {
    float sx, sy, sz;     // now
    float ox, oy, oz;     // at the start of the step
    int hit;
  } rows[] = {
      {16, 0, 0, 100, 100, 100, 1},
      {16.9f, 0, 0, 100, 0, 0, 1},    // counts as 16
      {-16.9f, 0, 0, 100, 0, 0, 1},   // truncated toward zero, not down
      {17, 0, 0, 17, 0, 0, 0},        // strictly inside only
      {0, 17, 0, 0, 17, 0, 0},
      {0, 0, 17, 0, 0, 17, 0},
      {17, 0, 0, 16, 0, 0, 1},        // average 16: close at the start of the step
      {0, 17, 0, 0, 16, 0, 1},
      {0, 0, -17, 0, 0, 16, 1},
      {17, 0, 0, 17.9f, 0, 0, 0},     // (17 + 17) / 2
      {18, 0, 0, 16, 0, 0, 0},        // (18 + 16) / 2 = 17
      {17, 17, 0, 16, 100, 0, 0},     // the average must hold on every axis
      {40, 0, 0, -6, 0, 0, 0},        // 23 on average
  };
  for (const Row &r : rows) {
    entity_t *a = Add(1, 0, 1000, 500, 1000, 10);
    entity_t *b = Add(1, 0, 1000 + r.sx, 500 + r.sy, 1000 + r.sz, 7);
    a->ox = 2000, a->oy = 600, a->oz = 3000;
    b->ox = 2000 + r.ox, b->oy = 600 + r.oy, b->oz = 3000 + r.oz;
    EXPECT_EQ(a->collide(b), r.hit) << r.sx << "," << r.sy << "," << r.sz << " from " << r.ox
                                    << "," << r.oy << "," << r.oz;
    EXPECT_EQ(b->collide(a), r.hit);
    while (Head) delete Head;
  }
  // A shot never hits the one who fired it, however they overlap.
  entity_t *ship = Add(1, 0, 1000, 500, 1000);
  entity_t *shot = Shot(ship, 1000, 500, 1000);
  EXPECT_EQ(shot->collide(ship), 0);
  EXPECT_EQ(ship->collide(shot), 1);
}

// Which entity a shot or a ship hits: (movetype of self, of other, owner of
// self is other) give the case carried out, seen by what it leaves behind.
TEST_F(Hits, WhoCanHitWhom) {
  struct Row {
    int self, other;
    bool ownShot;
    int pieces;  // new entities: 2 for a shot hit, 4 for a ram
  } rows[] = {
      {3, 2, false, 2}, {3, 1, false, 2}, {1, 1, false, 4},
      {3, 2, true, 0},  {3, 1, true, 0},                 // its own shooter
      {3, 3, false, 0}, {3, 4, false, 0},                // shots and pieces are not targets
      {1, 2, false, 0}, {2, 1, false, 0}, {2, 2, false, 0},  // only ships ram, only ships
      {4, 1, false, 0}, {0, 1, false, 0},
  };
  for (const Row &r : rows) {
    entity_t *other = Add(r.other, 5, 12000, 500, 12000);
    entity_t *shooter = Add(1, 5, 3000, 500, 3000);
    entity_t *self = Add(r.self, 0, 12003, 500, 12000);
    if (r.self == 3) self->Owner = r.ownShot ? other : shooter;
    int before = Count();
    HitPass(self);
    EXPECT_EQ(Count() - before, r.pieces)
        << "self " << r.self << " other " << r.other << " own " << r.ownShot;
    while (Head) delete Head;
  }
}

TEST_F(Hits, ShotHitsTank) {
  entity_t *shooter = Add(1, 5, 3000, 500, 3000);
  entity_t *tank = Add(2, 5, 12000, 40, 12000, 12);
  tank->yaw = 100, tank->pitch = 200, tank->roll = 300;
  shooter->Enemy = tank;
  tank->Enemy = nullptr;
  entity_t *shot = Shot(shooter, 12005, 40, 12000);
  Camera.next = tank;
  SeedRand(99);
  int spin = Rand() % 16384, rx = Rand() % 24576, rz = Rand() % 24576,
      ryaw = Rand() % 32768;
  SeedRand(99);
  HitPass(shot);

  ASSERT_EQ(Count(), 5);
  entity_t *light = At(3), *wreck = At(4);
  for (entity_t *p : {light, wreck}) {
    EXPECT_EQ(p->movetype, 4);
    EXPECT_EQ(p->rad, 12);
    EXPECT_EQ(p->x, 12000);
    EXPECT_EQ(p->y, 40);
    EXPECT_EQ(p->yaw, 100);
    EXPECT_EQ(p->pitch, 200);
    EXPECT_EQ(p->roll, 300);
    EXPECT_EQ(p->dy, 150);
    EXPECT_EQ(p->dz, 0);
  }
  EXPECT_EQ(light->light, 1);
  EXPECT_EQ(light->lightr, 255);
  EXPECT_EQ(light->lightg, 0);
  EXPECT_EQ(light->lighta, 128);
  EXPECT_EQ(light->lighth, 6);
  EXPECT_EQ(light->thinktime, GameTime + 8);
  EXPECT_EQ(wreck->light, 0);
  EXPECT_EQ(wreck->thinktime, GameTime + 6);
  EXPECT_EQ(wreck->droll, float(8192 - spin));

  EXPECT_EQ(tank->Enemy, shooter);      // revenge
  EXPECT_EQ(shooter->Enemy, nullptr);   // and the shooter looks for a new target
  EXPECT_EQ(Camera.next, wreck);
  EXPECT_EQ(Camera.prev, tank);
  EXPECT_EQ(tank->x, rx);               // respawned: x, then z, then yaw
  EXPECT_EQ(tank->z, rz);
  EXPECT_EQ(tank->yaw, ryaw);
  EXPECT_EQ(tank->y, 40);
  EXPECT_EQ(shot->die, 1);
}

TEST_F(Hits, ShotHitsShipAndTheCameraComesBackAfterTheWreck) {
  entity_t *shooter = Add(2, 4, 3000, 0, 3000);  // a tank with a set target keeps it
  entity_t *ship = Add(1, 5, 12000, 550, 12000);
  ship->dz = 1000;
  shooter->Enemy = ship;
  entity_t *shot = Shot(shooter, 12000, 555, 12008);
  Camera.flag = 2;
  Camera.next = ship;
  SeedRand(5);
  int rx = Rand() % 24576, rz = Rand() % 24576, ryaw = Rand() % 32768;
  SeedRand(5);
  HitPass(shot);

  ASSERT_EQ(Count(), 5);
  entity_t *light = At(3), *wreck = At(4);
  EXPECT_EQ(light->dz, 350);
  EXPECT_EQ(light->thinktime, GameTime + 8);
  EXPECT_EQ(wreck->dz, 350);
  EXPECT_EQ(wreck->thinktime, GameTime + 6);
  EXPECT_EQ(wreck->droll, 0);
  EXPECT_EQ(ship->Enemy, shooter);
  EXPECT_EQ(shooter->Enemy, ship);
  EXPECT_EQ(ship->x, rx);
  EXPECT_EQ(ship->z, rz);
  EXPECT_EQ(ship->yaw, ryaw);
  EXPECT_EQ(ship->dz, 1000);  // speeds stay as they were
  EXPECT_EQ(Camera.next, wreck);

  // The shot goes in the next move pass; the wreck when its time is up,
  // and the camera returns to the respawned ship.
  MovePass();
  EXPECT_FALSE(InList(shot));
  GameTime += 6.016;
  MovePass();
  EXPECT_FALSE(InList(wreck));
  Camera.move();
  EXPECT_EQ(Camera.next, ship);
  EXPECT_NEAR(Camera.x, ship->x, 200);
}

TEST_F(Hits, RamRespawnsBothShips) {
  entity_t *a = Add(1, 5, 12000, 550, 12000, 12);
  entity_t *b = Add(1, 5, 12010, 550, 12000, 10);
  Camera.next = b;
  SeedRand(3);
  int r[6];
  for (int &v : r) v = Rand();
  SeedRand(3);
  HitPass(a);

  ASSERT_EQ(Count(), 6);
  double life[4] = {10, 20, 10, 20};
  for (int i = 0; i < 4; i++) {
    entity_t *p = At(2 + i);
    EXPECT_EQ(p->movetype, 4);
    EXPECT_EQ(p->thinktime, GameTime + life[i]) << "piece " << i;
    EXPECT_EQ(p->light, i % 2 == 0 ? 1 : 0) << "piece " << i;
    EXPECT_EQ(p->x, i < 2 ? 12000 : 12010) << "piece " << i;
    EXPECT_EQ(p->rad, i < 2 ? 12 : 10) << "piece " << i;
  }
  EXPECT_EQ(Camera.next, At(5));  // b's wreck
  EXPECT_EQ(Camera.prev, b);
  EXPECT_EQ(a->x, r[0] % 24576);
  EXPECT_EQ(a->z, r[1] % 24576);
  EXPECT_EQ(a->yaw, r[2] % 32768);
  EXPECT_EQ(b->x, r[3] % 24576);
  EXPECT_EQ(b->z, r[4] % 24576);
  EXPECT_EQ(b->yaw, r[5] % 32768);
  EXPECT_EQ(a->die, 0);
  EXPECT_EQ(b->die, 0);
}

// One hit per entity per pass: a shot between two tanks, or two ships,
// hits the first of them only.
TEST_F(Hits, OneHitPerPass) {
  for (int victims : {2, 1}) {
    entity_t *shooter = Add(2, 5, 3000, 0, 3000);
    entity_t *v1 = Add(victims, 5, 12000, 40, 12000);
    entity_t *v2 = Add(victims, 5, 12004, 40, 12000);
    entity_t *shot = Shot(shooter, 12002, 40, 12000);
    HitPass(shot);
    EXPECT_EQ(Count(), 6) << "movetype " << victims;
    EXPECT_EQ(v1->Enemy, shooter);
    EXPECT_EQ(v2->Enemy, nullptr);
    while (Head) delete Head;
  }
}

// The frame loop's render pass runs the hit pass for every entity.
TEST_F(Hits, RenderPassRunsTheHitPass) {
  entity_t *shooter = Add(1, 5, 3000, 500, 3000);
  entity_t *tank = Add(2, 5, 12000, 40, 12000);
  Shot(shooter, 12002, 40, 12000);
  RenderPass();
  EXPECT_EQ(tank->Enemy, shooter);
}

// B or N can put the camera on a shot, Y pilots it and joystick button 1
// fires from it. When the piloted shot ends nothing names it any more: the
// ship it hit stops hunting it and picks a new target, and its shots still
// in flight count as nobody's.
TEST_F(Hits, APilotedShotIsForgottenWhenItEnds) {
  entity_t *ship = Add(1, 5, 3000, 500, 3000);
  entity_t *victim = Add(1, 5, 12000, 550, 12000);
  victim->Enemy = ship;
  entity_t *piloted = Shot(ship, 6000, 1500, 6000);
  std::memset(keys, 0, sizeof keys);
  Camera.next = piloted;
  keys['Y'] = 1;
  CameraTargetKeys();
  ASSERT_EQ(piloted->useinput, 1);
  headless::config().joy = {{0, true, 32767, 32767, 65535, 1}};  // button 1 down
  JoyActive = DIInitJoy(mainhwnd);
  JoyStats.dwSize = sizeof(JOYINFOEX);
  ASSERT_TRUE(JoyReadCaps(0));
  Step(piloted);
  entity_t *first = Tail;
  GameTime += 0.2;  // past the rate limit
  Step(piloted);
  entity_t *second = Tail;
  JoyActive = 0;
  headless::config().joy.clear();
  ASSERT_EQ(Count(), 5);
  ASSERT_EQ(first->Owner, piloted);
  ASSERT_EQ(second->Owner, piloted);

  // The first one hits the victim, which turns on the piloted shot.
  first->x = first->ox = victim->x;
  first->y = first->oy = victim->y;
  first->z = first->oz = victim->z;
  HitPass(first);
  ASSERT_EQ(victim->Enemy, piloted);

  piloted->die = 1;
  MovePass();
  EXPECT_FALSE(InList(piloted));
  EXPECT_EQ(victim->Enemy, nullptr);
  EXPECT_EQ(second->Owner, nullptr);
  EXPECT_EQ(Camera.next, nullptr);
  MovePass();  // the victim steers again, after a new target
  EXPECT_EQ(victim->Enemy, ship);

  // The shot still in flight hits the first ship, which has nobody to
  // turn on and searches again.
  second->x = second->ox = ship->x;
  second->y = second->oy = ship->y;
  second->z = second->oz = ship->z;
  HitPass(second);
  EXPECT_EQ(ship->Enemy, nullptr);
  EXPECT_EQ(second->die, 1);
}

TEST_F(Hits, FailedAllocationsLeaveTheListIntact) {
  // Shots: the console says so, and nothing is linked in.
  entity_t *ship = Add(1, 5, 12000, 550, 12000);
  nothrow_refusal::refuseAll = true;
  FireSingle(ship, 200, 0.4);
  const float p1[3] = {1, 2, 3}, p2[3] = {4, 5, 6};
  FireTwin(ship, p1, p2, 0, 0);
  nothrow_refusal::refuseAll = false;
  EXPECT_TRUE(Printed("WTF!?"));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Tail, ship);
  EXPECT_EQ(ship->next, nullptr);
  EXPECT_EQ(ship->MyShootTime, GameTime + 1.0);  // the rate limit still holds

  // A ship hit without its pieces: "Crap!", the camera stays on the ship,
  // and the hit is still answered.
  entity_t *tank = Add(2, 5, 3000, 0, 3000);
  entity_t *shot = Shot(tank, 12000, 550, 12005);
  Camera.next = ship;
  Camera.prev = nullptr;
  nothrow_refusal::refuseAll = true;
  HitPass(shot);
  nothrow_refusal::refuseAll = false;
  EXPECT_TRUE(Printed("Crap!"));
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Tail, shot);
  EXPECT_EQ(Camera.next, ship);
  EXPECT_EQ(ship->Enemy, tank);
  EXPECT_EQ(shot->die, 1);

  // A ram without pieces likewise.
  entity_t *other = Add(1, 5, ship->x + 3, ship->y, ship->z);
  nothrow_refusal::refuseAll = true;
  HitPass(ship);
  nothrow_refusal::refuseAll = false;
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Tail, other);
  EXPECT_EQ(Camera.next, ship);
}

// The console's line for a hit of the craft the user pilots (useinput):
// the world holds the player's ship, enemy ship 1, tank 1, enemy ship 2
// and tank 2, far apart; a shot of `shooter` (or of none) comes in at the
// victim, or two ships ram.
TEST_F(Hits, TheHitsOfThePilotedCraftOnTheConsole) {
  enum { kNone = -1, kPlayer, kShip1, kTank1, kShip2, kTank2 };
  struct Case {
    int piloted, shooter, victim;  // shooter kNone: a shot whose shooter has gone
    bool ram;                      // shooter rams victim instead
    const char *line;              // null: no line
  } cases[] = {
      {kPlayer, kPlayer, kShip2, false, "Your ship hit enemy ship 2"},
      {kTank1, kTank1, kPlayer, false, "Your tank hit the ship you started in"},
      {kPlayer, kTank2, kPlayer, false, "Your ship was hit by tank 2"},
      {kShip1, kPlayer, kShip1, false, "Your ship was hit by the ship you started in"},
      {kTank2, kNone, kTank2, false, "Your tank was hit by a laser shot"},
      {kNone, kShip1, kTank1, false, nullptr},   // nobody piloted
      {kTank1, kShip1, kShip2, false, nullptr},  // the piloted craft not in it
      {kShip2, kShip2, kShip1, true, "Your ship collided with enemy ship 1"},
      {kPlayer, kShip1, kPlayer, true, "Your ship collided with enemy ship 1"},
      {kNone, kShip1, kShip2, true, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "piloted " << c.piloted << " shooter " << c.shooter << " victim "
                                    << c.victim << (c.ram ? " ram" : ""));
    headless::textCalls().clear();
    entity_t *world[] = {Add(1, 5, 1000, 500, 1000), Add(1, 5, 6000, 500, 1000), Add(2, 5, 11000, 0, 1000),
                         Add(1, 5, 16000, 500, 1000), Add(2, 5, 21000, 0, 1000)};
    if (c.piloted != kNone) world[c.piloted]->useinput = 1;
    entity_t *victim = world[c.victim];
    if (c.ram) {
      world[c.shooter]->x = victim->x + 3;
      HitPass(world[c.shooter]);
    } else {
      HitPass(Shot(c.shooter == kNone ? nullptr : world[c.shooter], victim->x + 3, victim->y, victim->z));
    }
    std::vector<std::string> lines;
    for (const auto &t : headless::textCalls())
      if (t.text.rfind("Your ", 0) == 0) lines.push_back(t.text);
    EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    while (Head) delete Head;
  }
}

}  // namespace
