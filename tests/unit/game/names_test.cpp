// The console's names for the entities: the player's ship, the others
// numbered among their kind in list order, with or without the count.
#include <gtest/gtest.h>

#include <string>

#include "game/Things_names.h"
#include "../world_support.h"

namespace {

using worldtest::World;

struct Names : World {};

TEST_F(Names, NumberedAmongTheirKindInListOrder) {
  // A tank ahead of the player's ship: the player's is the first ship,
  // not the list's head, and is left out of the enemy ships' numbers.
  entity_t *tank1 = Add(kMoveTank, 5, 0, 0, 0);
  entity_t *player = Add(kMoveShip, 5, 0, 0, 0);
  entity_t *ship1 = Add(kMoveShip, 5, 0, 0, 0);
  entity_t *shot = Add(kMoveShot, 0, 0, 0, 0);
  entity_t *ship2 = Add(kMoveShip, 5, 0, 0, 0);
  entity_t *tank2 = Add(kMoveTank, 5, 0, 0, 0);
  entity_t *light = Add(kMovePiece, 0, 0, 0, 0);
  light->lights(255, 0, 0, 128, 6);
  entity_t *wreck = Add(kMovePiece, 0, 0, 0, 0);
  entity_t *ship3 = Add(kMoveShip, 5, 0, 0, 0);
  struct Case {
    const entity_t *e;
    const char *counted, *plain;
  } cases[] = {
      {player, "your ship", "your ship"},
      {ship1, "enemy ship 1 of 3", "enemy ship 1"},
      {ship2, "enemy ship 2 of 3", "enemy ship 2"},
      {ship3, "enemy ship 3 of 3", "enemy ship 3"},
      {tank1, "tank 1 of 2", "tank 1"},
      {tank2, "tank 2 of 2", "tank 2"},
      {shot, "the laser shot", "the laser shot"},
      {light, "the explosion light", "the explosion light"},
      {wreck, "the wreck", "the wreck"},
      {nullptr, "nothing", "nothing"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(NameOf(c.e, true), c.counted);
    EXPECT_EQ(NameOf(c.e, false), c.plain);
  }
  // One of its kind: no number.
  delete ship2;
  delete ship3;
  delete tank2;
  EXPECT_EQ(NameOf(ship1, true), "the enemy ship");
  EXPECT_EQ(NameOf(tank1, true), "the tank");
}

}  // namespace
