// Hits between entities: the pair test, and the hit pass that answers a
// shot hitting a tank or a ship, or two ships ramming each other, with
// explosion pieces, revenge, a camera move to the wreck and a respawn,
// and a console line when the craft the user pilots is in it.
#include <cstdlib>
#include <new>

#include "game/3dmain_clock.h"
#include "game/random.h"
#include "game/sound.h"
#include "game/Things.h"
#include "game/Things_names.h"
#include "game/winstuff.h"

// Separation on one axis, truncated toward zero and made absolute.
static int Apart(float a, float b) { return std::abs(int(b - a)); }

int entity_t::collide(entity_t *other) {
  if (Owner == other) return 0;  // a shot never hits the one who fired it
  int r = rad + other->rad;
  int sx = Apart(x, other->x), sy = Apart(y, other->y), sz = Apart(z, other->z);
  if (r > sx && r > sy && r > sz) return 1;
  // Close at the start of the step counts too: a fast pair can pass
  // through each other within one step.
  sx = (sx + Apart(ox, other->ox)) / 2;
  sy = (sy + Apart(oy, other->oy)) / 2;
  sz = (sz + Apart(oz, other->oz)) / 2;
  return r > sx && r > sy && r > sz;
}

namespace {

// An explosion piece at at's place and orientation, moving with (0, vy, vz)
// in its own frame: a red light without a shape, or a wreck with the model
// named (none when model is empty). Null when it cannot be made.
entity_t *Piece(const entity_t *at, bool light, const char *model, float vy, float vz,
                double lifetime) {
  entity_t *p = model ? new (std::nothrow) entity_t(model, at->x, at->y, at->z, 0, vy, vz, at->yaw,
                                                    at->pitch, at->roll)
                      : new (std::nothrow) entity_t(at->x, at->y, at->z, 0, vy, vz, at->yaw,
                                                    at->pitch, at->roll);
  if (!p) return nullptr;
  AppendEntity(p);
  p->setit(kSetMovetype, kMovePiece);
  p->setit(kSetRad, float(at->rad));
  p->thinktime = GameTime + lifetime;
  if (light) p->lights(255, 0, 0, 128, 6);
  return p;
}

entity_t *Light(const entity_t *at, float vy, float vz, double lifetime) {
  return Piece(at, true, nullptr, vy, vz, lifetime);
}

// A wreck carries the victim's own model.
entity_t *Wreck(const entity_t *at, float vy, float vz, double lifetime) {
  return Piece(at, false, at->lwon, vy, vz, lifetime);
}

// The camera follows the wreck of the entity it was looking at; when the
// wreck ends it falls back to the entity itself.
void CameraToWreck(entity_t *victim, entity_t *wreck) {
  if (Camera.next != victim || !wreck) return;
  Camera.prev = victim;
  Camera.next = wreck;
}

void Respawn(entity_t *e) {
  e->x = float(Rand() % 24576);
  e->z = float(Rand() % 24576);
  e->setit(kSetYaw, float(Rand() % 32768));
}

// A shot hit a tank or a ship: the victim turns on the shooter, and a
// shooter that has just hit its own target looks for a new one.
void ShotHits(entity_t *shot, entity_t *victim, entity_t *wreck) {
  ReportShotHit(shot, victim);
  victim->Enemy = shot->Owner;
  CameraToWreck(victim, wreck);
  entity_t *shooter = shot->Owner;
  if (shooter && shooter->flag == kRoleHunt && shooter->Enemy == victim) shooter->Enemy = nullptr;
  Respawn(victim);
  shot->die = 1;
}

void TankHit(entity_t *shot, entity_t *tank) {
  SoundPlay(SOUND_TANK_HIT, tank->x, tank->y, tank->z);
  Light(tank, 150, 0, 8);
  entity_t *wreck = Piece(tank, false, "tank.lwo", 150, 0, 6);
  int spin = Rand() % 16384;
  if (wreck) wreck->droll = float(8192 - spin);
  ShotHits(shot, tank, wreck);
}

void ShipHit(entity_t *shot, entity_t *ship) {
  SoundPlay(SOUND_SHIP_HIT, ship->x, ship->y, ship->z);
  Light(ship, 0, 350, 8);
  entity_t *wreck = Wreck(ship, 0, 350, 6);
  if (!wreck) Print("Crap!");
  ShotHits(shot, ship, wreck);
}

void Ram(entity_t *self, entity_t *other) {
  SoundPlay(SOUND_RAM, (self->x + other->x) / 2, (self->y + other->y) / 2, (self->z + other->z) / 2);
  ReportRam(self, other);
  Light(self, 0, 350, 10);
  CameraToWreck(self, Wreck(self, 0, 350, 20));
  Light(other, 0, 350, 10);
  CameraToWreck(other, Wreck(other, 0, 350, 20));
  Respawn(self);
  Respawn(other);
}

}  // namespace

void HitPass(entity_t *self) {
  // Only shots and ships can hit anything: the rest skip the scan.
  if (self->movetype != kMoveShot && self->movetype != kMoveShip) return;
  for (Other = Head; Other; Other = Other->next) {
    if (Other == self) continue;
    if (Other->Owner != self && Other->movetype == kMoveTank && self->movetype == kMoveShot &&
        self->collide(Other)) {
      TankHit(self, Other);
      return;
    }
    if (Other->Owner != self && self->movetype == kMoveShot && Other->movetype == kMoveShip &&
        self->collide(Other)) {
      ShipHit(self, Other);
      return;
    }
    if (self->movetype == kMoveShip && Other->movetype == kMoveShip && self->collide(Other)) {
      Ram(self, Other);
      return;
    }
  }
}
