// Autopilot: each ship and tank hunts its Enemy, leading it by one second
// of its motion, turns harder the further off course it is, slows down
// while turning and when close, keeps ships between 500 and 600 units up,
// and fires when in range.
#include <cmath>

#include "game/3dmain_clock.h"
#include "game/Things_auto.h"
#include "game/trigs.h"

static const double kRadToSteps = 32768 / 6.2831855;

void AutoPickEnemy(entity_t *e) {
  entity_t *best = nullptr;
  float bestDist = 0;
  for (entity_t *c = Head; c; c = c->next) {
    if (c == e || !ShipOrTank(c)) continue;
    float sx = e->x - (c->x + c->redx);
    float sy = e->y - (c->y + c->redy);
    float sz = e->z - (c->z + c->redz);
    float d = std::sqrt(sx * sx + sy * sy + sz * sz);
    if (!best || d < bestDist) best = c, bestDist = d;
  }
  e->Enemy = best;
}

int YawLadder(float err, float *dyaw, float *speed) {
  // Every rule is tried in turn; a later one that holds overrides.
  if (err < -1.5f * kDeg) *dyaw = kDeg, *speed = 1.0f;
  if (err > 1.5f * kDeg) *dyaw = -kDeg, *speed = 1.0f;
  if (err < -5.5f * kDeg) *dyaw = 5 * kDeg, *speed = 0.7f;
  if (err > 5.5f * kDeg) *dyaw = -5 * kDeg, *speed = 0.7f;
  if (err < -15.5f * kDeg) *dyaw = 15 * kDeg, *speed = 0.5f;
  if (err > 15.5f * kDeg) *dyaw = -15 * kDeg, *speed = 0.5f;
  if (err > -kDeg && err < kDeg) {
    *dyaw = 0, *speed = 1.0f;
    return 1;
  }
  return 0;
}

int PitchLadder(float err, float *dpitch) {
  if (err < -6 * kDeg)
    *dpitch = 6 * kDeg;
  else if (err > 6 * kDeg)
    *dpitch = -6 * kDeg;
  else if (err < -3 * kDeg)
    *dpitch = 3 * kDeg;
  else if (err > 3 * kDeg)
    *dpitch = -3 * kDeg;
  else if (err < -kDeg)
    *dpitch = kDeg;
  else if (err > kDeg)
    *dpitch = -kDeg;
  else {
    *dpitch = 0;
    return 1;
  }
  return 0;
}

void AutoSteer(entity_t *e) {
  const entity_t *t = e->Enemy;
  // n, m, p run from the lead point to this entity.
  float n = e->x - (t->x + t->redx);
  float m = e->z - (t->z + t->redz);
  float p = e->y - (t->y + t->redy);
  float u = std::sqrt(n * n + m * m + p * p);

  float newyaw;
  if (m != 0)
    newyaw = float(std::atan(double(n / m)) * kRadToSteps);
  else
    newyaw = n > 0 ? 16384 : 0;
  if (m > 0) newyaw += 16384;
  while (newyaw < 0) newyaw += 32768;

  float newpitch = 0;
  if (e->y < 500)
    newpitch = -10 * kDeg;
  else if (e->y > 600)
    newpitch = 10 * kDeg;

  e->dz = 1.0f;
  float yawErr = e->yaw - newyaw;
  if (yawErr > 16384) yawErr -= 32768;
  if (yawErr < -16384) yawErr += 32768;
  if (YawLadder(yawErr, &e->dyaw, &e->dz)) e->yaw = newyaw;

  bool ship = e->movetype == kMoveShip, tank = e->movetype == kMoveTank;
  if (u < 4000 && (ship || tank)) {
    // On top of the lead point the climb angle is undefined: the band's
    // pitch stands. Rounding can put |p/u| a hair above 1 for tiny u.
    if (u > 0) newpitch = float(std::asin(std::fmax(-1.0, std::fmin(1.0, double(p / u)))) *
                                kRadToSteps);
    e->dz = ship ? 0.2f : 0.3f;
  }

  // Compared as a signed angle from here on; the motion step wraps it back.
  if (e->pitch > 16384) e->pitch -= 32768;
  float pitchErr = 0;
  if (ship) {
    pitchErr = e->pitch - newpitch;
    if (PitchLadder(pitchErr, &e->dpitch)) e->pitch = newpitch;
  }

  // The chase camera drifts to look along the target heading.
  if (Camera.next == e) {
    Camera.iyaw = -yawErr;
    Camera.ipitch = -pitchErr;
    if (Camera.dpitch < 0) Camera.dpitch = 0;
  }

  if (ship && u < 2000 && e->MyShootTime < GameTime) FireSingle(e, 1000 * e->dz, 0.4);
  if (tank) {
    e->dpitch = 0;
    e->dyaw = e->dyaw / 2;
    e->dz = 150;
    if (u < 4000 && e->MyShootTime < GameTime) {
      // Side by side across the direction of travel, 2 units each way.
      float a = 2 * e->redx / e->dz, b = 2 * e->redz / e->dz;
      const float first[3] = {e->x - a, e->y, e->z + b};
      const float second[3] = {e->x + a, e->y, e->z - b};
      FireTwin(e, first, second, newyaw, newpitch);
    }
  }
  if (ship) e->dz = e->dz * 1000;
}
