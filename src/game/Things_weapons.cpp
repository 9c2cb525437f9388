// Weapons: laser shots are ordinary entities that fly straight along the
// direction they were fired in until their time runs out, they leave the
// map or touch the ground, or they hit a ship or tank.
#include <new>

#include "game/3dmain_clock.h"
#include "game/sound.h"
#include "game/Things.h"
#include "game/winstuff.h"

namespace {

struct ShotKind {
  const char *model;
  bool lit;           // with a coloured light, or drawn at full brightness without one
  float r, g, b;
  float half;         // half the box size
  double lifetime;    // seconds
};

const ShotKind kSingle = {"laser2.lwo", true, 255, 10, 255, 5, 3.0};
const ShotKind kTwinLit = {"laser1.lwo", true, 255, 255, 10, 1, 4.0};
const ShotKind kTwinDark = {"laser1.lwo", false, 0, 0, 0, 1, 4.0};

void MakeShot(entity_t *owner, const ShotKind &k, float x, float y, float z, float speed,
              float yaw, float pitch) {
  entity_t *s = new (std::nothrow) entity_t(k.model, x, y, z, 0, 0, speed, yaw, pitch, 0);
  if (!s) {
    Print("WTF!?");
    return;
  }
  AppendEntity(s);
  if (k.lit)
    s->lights(k.r, k.g, k.b, 64, 4);
  else
    s->nolight = 1;
  s->setit(kSetMovetype, kMoveShot);
  s->thinktime = GameTime + k.lifetime;
  s->setsize(-k.half, -k.half, -k.half, k.half, k.half, k.half);
  s->Owner = owner;
}

}  // namespace

void AppendEntity(entity_t *e) {
  e->prev = Tail;
  e->next = nullptr;
  if (Tail)
    Tail->next = e;
  else
    Head = e;
  Tail = e;
}

void FireSingle(entity_t *e, float forward, double interval) {
  e->MyShootTime = GameTime + interval;
  MakeShot(e, kSingle, e->x, e->y, e->z, forward + 600, e->yaw, e->pitch);
  SoundPlay(SOUND_SINGLE_SHOT, e->x, e->y, e->z);
}

void FireTwin(entity_t *e, const float first[3], const float second[3], float yaw, float pitch) {
  MakeShot(e, kTwinLit, first[0], first[1], first[2], 500, yaw, pitch);
  MakeShot(e, kTwinDark, second[0], second[1], second[2], 500, yaw, pitch);
  e->MyShootTime = GameTime + 1.0;
  // One double zap for the pair, from between the two.
  SoundPlay(SOUND_TWIN_SHOT, (first[0] + second[0]) / 2, (first[1] + second[1]) / 2,
            (first[2] + second[2]) / 2);
}
