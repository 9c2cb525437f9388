// The start-up world: eleven entities in order, enemy pairs, the camera
// behind the player, random places drawn in the order yaw, z, x.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "game/3dmain.h"
#include "game/random.h"
#include "../land_support.h"
#include "../nothrow_refusal.h"

namespace {

// Builds the start-up world with PopulateWorld and checks the entity list, the enemy links and the
// camera, first with all allocations succeeding and then with one refused at a time. Both tests
// seed the generator with the same number before each build, so the random places can be predicted
// or compared between builds. The list and the camera are globals, so each world has to be torn
// down before the next is built.
struct World : ::testing::Test {
  void SetUp() override {
    Head = Tail = Self = nullptr;
    Camera.next = Camera.prev = nullptr;
  }
  // Ends only because deleting an entity also takes it off the list and moves Head on. The second
  // test calls this by hand between its worlds.
  void TearDown() override {
    while (Head) delete Head;
    Camera.next = Camera.prev = nullptr;
    Self = nullptr;
  }
};

TEST_F(World, ElevenEntitiesInListOrderWithTheirRolesAndPairs) {
  SeedRand(7);
  // The same generator replayed: per constructor call yaw, then z, then x.
  float want[10][3];
  for (auto &w : want) {
    w[0] = float(Rand() % 32768);
    w[1] = float(Rand() % 24576);
    w[2] = float(Rand() % 24576);
  }
  // Seeding again makes PopulateWorld draw the very numbers stored in want.
  SeedRand(7);
  PopulateWorld();

  entity_t *e[11];
  int n = 0;
  for (entity_t *p = Head; p; p = p->next) {
    // Stops the walk before e overflows, also when the links form a loop.
    ASSERT_LT(n, 11);
    if (n > 0) {
      EXPECT_EQ(p->prev, e[n - 1]);
    }
    e[n++] = p;
  }
  ASSERT_EQ(n, 11);
  EXPECT_EQ(Head->prev, nullptr);
  EXPECT_EQ(Tail, e[10]);
  EXPECT_EQ(Self, e[0]);

  entity_t &player = *e[0];
  EXPECT_EQ(player.x, 1024.0f);
  EXPECT_EQ(player.y, 300.0f);
  EXPECT_EQ(player.z, 1192.0f);
  EXPECT_EQ(player.dz, 0.0f);
  EXPECT_EQ(player.yaw, 0.0f);
  EXPECT_EQ(player.movetype, 1);
  EXPECT_EQ(player.flag, 5);
  EXPECT_EQ(player.useinput, 0);
  EXPECT_EQ(player.BoxY[0], -4);
  EXPECT_EQ(player.BoxY[1], 4);
  EXPECT_EQ(player.rad, 8);
  EXPECT_EQ(player.Enemy, nullptr);

  for (int i = 0; i < 5; i++) {
    // After the player, ships sit at odd indexes and tanks at even ones: i = 2 gives e[5] and
    // e[6], with draws want[4] and want[5]. The player has a fixed place and takes no draws before
    // them.
    entity_t &ship = *e[1 + 2 * i], &tank = *e[2 + 2 * i];
    SCOPED_TRACE(i);
    EXPECT_EQ(ship.Enemy, &tank);
    EXPECT_EQ(tank.Enemy, &ship);
    EXPECT_EQ(ship.movetype, 1);
    EXPECT_EQ(tank.movetype, 2);
    const float(*w)[3] = &want[2 * i];
    for (entity_t *t : {&ship, &tank}) {
      EXPECT_EQ(t->flag, 5);
      EXPECT_EQ(t->dz, float(128 + 4 * i));
      EXPECT_EQ(t->dx, 0.0f);
      EXPECT_EQ(t->dy, 0.0f);
      EXPECT_EQ(t->yaw, (*w)[0]);
      EXPECT_EQ(t->z, (*w)[1]);
      EXPECT_EQ(t->x, (*w)[2]);
      EXPECT_EQ(t->pitch, 0.0f);
      EXPECT_EQ(t->roll, 0.0f);
      EXPECT_EQ(t->BoxX[0], -10);
      EXPECT_EQ(t->BoxZ[1], 10);
      EXPECT_EQ(t->rad, 12);
      EXPECT_EQ(t->Owner, nullptr);
      EXPECT_EQ(t->thinktime, 0.0);
      w++;
    }
    EXPECT_EQ(ship.y, 300.0f);
    EXPECT_EQ(tank.y, 0.0f);
  }

  EXPECT_EQ(Camera.x, 1024.0f);
  EXPECT_EQ(Camera.y, 300.0f);
  EXPECT_EQ(Camera.z, 1024.0f);
  EXPECT_EQ(Camera.flag, 2);
  EXPECT_EQ(Camera.movetype, 0);
  // The camera points at the player both ways without being on the list itself, as the loop below
  // confirms.
  EXPECT_EQ(Camera.next, &player);
  EXPECT_EQ(Camera.prev, &player);
  for (entity_t *p : e) EXPECT_NE(p, &Camera);
}

TEST_F(World, AnEntityThatCannotBeMadeIsLeftOutAndThePairsStayWhole) {
  SeedRand(7);
  PopulateWorld();
  float x[11], z[11];
  int k = 0;
  for (entity_t *p = Head; p; p = p->next, k++) x[k] = p->x, z[k] = p->z;
  TearDown();

  // Refused in turn: the player, ship 0, tank 0, ... tank 4.
  for (int n = 1; n <= 11; n++) {
    SCOPED_TRACE(n);
    SeedRand(7);
    nothrow_refusal::count = 0, nothrow_refusal::refuseAt = n;
    PopulateWorld();
    nothrow_refusal::refuseAt = 0;
    // Shows that the build got as far as the allocation to be refused.
    ASSERT_GE(nothrow_refusal::count, n);

    // Allocation 1 is the player, then ships are even and tanks odd: n = 4 is ship 1, n = 5 is
    // tank 1.
    bool shipLost = n > 1 && n % 2 == 0, tankLost = n > 1 && n % 2 == 1;
    int count = 0, tanks = 0;
    for (entity_t *p = Head; p; p = p->next, count++) {
      EXPECT_EQ(p->prev ? p->prev->next : Head, p);
      // The others keep their places: the random draws go on as before.
      int was = count < n - 1 ? count : count + 1;
      EXPECT_EQ(p->x, x[was]);
      EXPECT_EQ(p->z, z[was]);
      if (p->Enemy) {
        EXPECT_EQ(p->Enemy->Enemy, p);
      }
      if (p->movetype == 2) tanks++;
      // Only the partner of the one refused is left without an enemy.
      bool partner = (shipLost && was == n) || (tankLost && was == n - 2);
      if (was > 0) {
        EXPECT_EQ(p->Enemy == nullptr, partner) << "list position " << was + 1;
      }
    }
    EXPECT_EQ(count, 10);
    EXPECT_EQ(Tail->next, nullptr);
    EXPECT_EQ(tanks, tankLost ? 4 : 5);
    // Without a player the camera links to nothing, even though other entities head the list.
    EXPECT_EQ(Camera.next, n != 1 ? Head : nullptr);
    TearDown();
  }
}

}  // namespace
