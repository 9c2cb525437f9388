// The world when the frame loop starts: the player's ship, five enemy
// ships each paired with a tank, and the camera behind the player.
#include <new>

#include "game/3dmain.h"
#include "game/land.h"
#include "game/winstuff.h"

static void Append(entity_t *e) {
  e->prev = Tail;
  e->next = nullptr;
  if (Tail) Tail->next = e;
  else Head = e;
  Tail = e;
}

// A ship or tank at a random place and heading, moving forward at speed.
// The random values are drawn in the order yaw, z, x.
static entity_t *RandomlyPlaced(const char *model, float y, float speed) {
  float yaw = float(Random(32768));
  float z = float(Random(24576));
  float x = float(Random(24576));
  return new (std::nothrow) entity_t(model, x, y, z, 0, 0, speed, yaw, 0, 0);
}

void PopulateWorld(void) {
  // An entity that cannot be allocated is left out: the list and the
  // enemy pairs stay whole without it, and the others keep their places
  // (a ship or tank whose partner is missing picks a target itself).
  entity_t *player = new (std::nothrow) entity_t("mainship.lwo", 1024, 300, 1192, 0, 0, 0);
  Self = Head = Tail = player;
  if (!player) Print("Out of memory: no player ship");

  Camera.setit(kSetX, 1024);
  Camera.setit(kSetY, 300);
  Camera.setit(kSetZ, 1024);
  Camera.setit(kSetFlag, kRoleChaseCamera);
  Camera.setit(kSetMovetype, kMoveGeneral);
  Camera.next = Camera.prev = player;

  if (player) {
    player->setit(kSetFlag, kRoleHunt);
    player->setit(kSetMovetype, kMoveShip);
    player->setsize(-8, -4, -8, 8, 4, 8);
    player->setit(kSetUseInput, 0);
  }

  for (int i = 0; i < 5; i++) {
    entity_t *ship = RandomlyPlaced("enemy1.lwo", 300, float(128 + 4 * i));
    if (ship) {
      Append(ship);
      ship->setit(kSetMovetype, kMoveShip);
      ship->setit(kSetFlag, kRoleHunt);
      ship->setsize(-10, -10, -10, 10, 10, 10);
    } else {
      Print("Out of memory: an enemy ship is missing");
    }

    entity_t *tank = RandomlyPlaced("tank.lwo", 0, float(128 + 4 * i));
    if (!tank) {
      Print("Out of memory: a tank is missing");
      continue;
    }
    if (ship) {
      ship->Enemy = tank;
      tank->Enemy = ship;
    }
    Append(tank);
    tank->setit(kSetMovetype, kMoveTank);
    tank->setit(kSetFlag, kRoleHunt);
    tank->setsize(-10, -10, -10, 10, 10, 10);
  }

  if (Head) Head->prev = nullptr;
  if (Tail) Tail->next = nullptr;
}
