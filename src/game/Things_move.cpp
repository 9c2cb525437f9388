// The motion step: one frame of one entity. Behaviour first (autopilot,
// pilot controls), then the motion model of its movetype, the altitude
// clamp, the camera role of its flag, and last the ground and bounds.
#include "game/3dmain_clock.h"
#include "game/Things.h"
#include "game/Things_auto.h"
#include "game/mymouse.h"
#include "game/trigs.h"
#include "game/winstuff.h"
#include "support/settings.h"

// Turns an own-frame vector by pitch and then by yaw into the world frame.
static void TurnByPitchYaw(float dx, float dy, float dz, float pitch, float yaw, float *vx,
                           float *vy, float *vz) {
  float c = Cos[int(pitch)], s = Sin[int(pitch)];
  *vy = dy * c - dz * s;
  float f = dz * c + dy * s;
  c = Cos[int(yaw)], s = Sin[int(yaw)];
  *vx = dx * c + f * s;
  *vz = f * c - dx * s;
}

// Whom a camera rig looks at this frame. A target that is about to go
// hands over to the one followed before; with neither left the rig takes
// the oldest entity, the player's ship, and with an empty list nobody.
static entity_t *RigTarget(entity_t *rig) {
  if (rig->next && rig->next->die) rig->next = rig->prev;
  if (!rig->next) rig->next = Head;
  return rig->next;
}

// A rig with nobody to follow stays where it was at the start of the step:
// its velocity is last frame's turned offset, not a motion of its own.
static void HoldStill(entity_t *rig) {
  rig->x = rig->ox, rig->y = rig->oy, rig->z = rig->oz;
  Camx = rig->x, Camy = rig->y, Camz = rig->z;
}

// Eases a look offset back toward its rest value by one degree per call.
static void Recentre(float &offset, float rest) {
  if (offset > 16384) offset -= 32768;
  int k = int(offset - rest);
  if (k < -2 * kDeg)
    offset += kDeg;
  else if (k > 2 * kDeg)
    offset -= kDeg;
}

// The defaults until UseConfig hands the configuration's values.
float MouseXScale = Settings().mouseXScale, MouseYScale = Settings().mouseYScale;
bool InvertMouseY = Settings().invertMouseY;

// Sits 192 units behind and a little above the target and looks along its
// heading plus the mouse's offset (10 steps of yaw per count across and one
// of pitch per count toward the user, unless the settings file says
// otherwise).
static void ChaseRig(entity_t *rig) {
  rig->dz = -192, rig->dx = 0, rig->dy = 0;
  GDx = GDy = 0;
  MouseRead(mainhwnd);
  rig->dyaw += MouseXScale * GDx;
  rig->dpitch += (InvertMouseY ? -MouseYScale : MouseYScale) * GDy;
  entity_t *t = RigTarget(rig);
  if (!t) {
    HoldStill(rig);
    return;
  }
  if (rig->movetype != kMovePiece) {
    Recentre(rig->dpitch, rig->ipitch);
    Recentre(rig->dyaw, rig->iyaw);
  }
  rig->yaw = t->yaw + rig->dyaw;
  rig->pitch = t->pitch + rig->dpitch + 3 * kDeg;
  WrapAngle(rig->yaw);
  WrapAngle(rig->pitch);
  TurnByPitchYaw(rig->dx, rig->dy, rig->dz, rig->pitch, rig->yaw, &rig->dx, &rig->dy, &rig->dz);
  rig->x = t->x + rig->dx;
  rig->y = t->y + rig->dy;
  rig->z = t->z + rig->dz;
  Camx = rig->x, Camy = rig->y, Camz = rig->z;
}

// Sits in the target and takes its pose.
static void CockpitRig(entity_t *rig) {
  entity_t *t = RigTarget(rig);
  if (!t) {
    HoldStill(rig);
    return;
  }
  rig->x = t->x, rig->y = t->y, rig->z = t->z;
  rig->yaw = t->yaw, rig->pitch = t->pitch, rig->roll = t->roll;
  Camx = rig->x, Camy = rig->y, Camz = rig->z;
}

int entity_t::move() {
  if (flag == kRoleHunt && !Enemy) AutoPickEnemy(this);
  // Without anything to hunt the entity keeps last frame's rates.
  if ((flag == kRoleHuntEnemy || flag == kRoleHunt) && Enemy) AutoSteer(this);
  if (useinput) PilotControls(this);

  if (movetype == kMovePiece) {
    if (dz > 0) az = -40;
    if (dz < 0) az = 0, dz = 0;
  }
  dx += ax * dt;
  dy += ay * dt;
  dz += az * dt;
  ox = x, oy = y, oz = z;

  float vx, vy, vz;
  if (movetype == kMoveTank) {
    // Ground vehicle: roll mixes the turn rates; the path follows the
    // heading only.
    dyaw += ayaw * dt;
    yaw += dyaw * dt;
    dpitch += apitch * dt;
    roll += droll * dt;
    WrapAngle(roll);
    float c = Cos[int(roll)], s = Sin[int(roll)];
    pitch += (dpitch * c + dyaw * s) * dt;
    yaw += (dyaw * c - dpitch * s) * dt;
    WrapAngle(yaw);
    WrapAngle(pitch);
    WrapAngle(roll);
    c = Cos[int(yaw)], s = Sin[int(yaw)];
    vx = dx * c + dz * s;
    vy = dy;
    vz = dz * c - dx * s;
  } else {
    float yawRate = dyaw, pitchRate = dpitch;
    if (movetype == kMoveShip) {
      // Flying craft: the rates are turned by roll and added to themselves.
      dyaw += ayaw * dt;
      dpitch += apitch * dt;
      WrapAngle(roll);
      float c = Cos[int(roll)], s = Sin[int(roll)];
      yawRate = dyaw + (dyaw * c - dpitch * s);
      pitchRate = dpitch + (dpitch * c + dyaw * s);
    }
    yaw += yawRate * dt;
    pitch += pitchRate * dt;
    roll += droll * dt;
    WrapAngle(yaw);
    WrapAngle(pitch);
    WrapAngle(roll);
    TurnByPitchYaw(dx, dy, dz, pitch, yaw, &vx, &vy, &vz);
  }
  x += vx * dt;
  y += vy * dt;
  z += vz * dt;
  redx = vx, redy = vy, redz = vz;

  if (y > 1024) y = 1024;
  if (y < -256) y = -256;

  if (flag == kRoleCameraSource)
    Camx = x, Camy = y, Camz = z;
  else if (flag == kRoleChaseCamera)
    ChaseRig(this);
  else if (flag == kRoleCockpitCamera)
    CockpitRig(this);

  collide();
  return 1;
}
