// Pilot controls: the user's keyboard and joystick steering the entity
// whose useinput is set, its fire buttons and keys, and the view distance
// keys. Each frame starts
// from rest: the speeds and turn rates set here are this frame's only,
// except the sideways speed and a flying craft's climb, which keys add to.
#include <cstdint>

#include "game/3dmain_clock.h"
#include "game/3dmain_input.h"
#include "game/myJoy.h"
#include "game/mymouse.h"
#include "support/settings.h"
#include "game/Things.h"
#include "game/winstuff.h"

// The joystick's two fire buttons, as bits of its button word.
static const uint32_t kButton1 = 1, kButton2 = 2;

// The default until UseConfig hands the configuration's value.
bool KeyboardFire = Settings().keyboardFire;

// The keys and mouse buttons that fire as the joystick's buttons do,
// unless the settings file turns them off: Space and the left mouse button
// as button 1, Enter and the right one as button 2 (the mouse's only
// while it holds the pointer).
static uint32_t FireKeys(void) {
  if (!KeyboardFire) return 0;
  uint32_t buttons = uint32_t(MouseButtons());
  if (keys[VK_SPACE]) buttons |= kButton1;
  if (keys[VK_RETURN]) buttons |= kButton2;
  return buttons;
}

// A joystick axis's distance from a reference, as a signed number.
static float AxisDelta(uint32_t a, uint32_t b) { return float(int32_t(a - b)); }

static void SetAttitude(entity_t *e, float roll, float pitch, float yaw) {
  e->roll = roll;
  e->pitch = pitch;
  e->yaw = yaw;
}

void PilotControls(entity_t *e) {
  if (e->movetype != kMoveShip) e->dy = 0;
  e->apitch = e->aroll = e->ayaw = 0;
  e->dpitch = e->droll = e->dyaw = 0;
  e->dz = 0;

  if (keys[VK_OEM_COMMA])
    dist -= 128;
  else if (keys[VK_OEM_PERIOD])
    dist += 128;
  else if (keys[VK_OEM_2])
    Camera.fov();

  float step = 64;
  if (keys[VK_SHIFT])
    step = 128;
  else if (keys[VK_CONTROL])
    step = 16;
  else if (keys['M'])
    step = 512;

  if (keys[VK_HOME])
    e->dy += step;
  else if (keys[VK_END])
    e->dy -= step;
  if (keys['A']) e->dz += 8 * step;
  if (keys['Z']) e->dz -= 8 * step;
  if (keys['X']) e->dx -= step;
  if (keys['C']) e->dx += step;
  if (keys[VK_INSERT])
    e->droll += 8 * step;
  else if (keys[VK_DELETE])
    e->droll -= 8 * step;
  // Attitude keys: a later one held overrides an earlier one.
  if (keys['R']) SetAttitude(e, 8192, 0, 0);
  if (keys['T']) SetAttitude(e, 0, 8192, 0);
  if (keys['E']) SetAttitude(e, 0, 0, 8192);
  if (keys['F']) SetAttitude(e, 0, 8192, 8192);
  if (keys['W']) SetAttitude(e, 0, 4096, 4096);

  uint32_t buttons = 0;
  if (JoyActive) {
    // A failed read switches the joystick off; this frame still uses the
    // record as it stands. A device first read now (none at start, or J
    // after it was off) gives its own ranges and centres.
    if (JoyRead(mainhwnd, joynum) != 0)
      JoyActive = 0;
    else if (!JoyCapsRead)
      JoyReadCaps(joynum);
    e->dpitch -= AxisDelta(JoyStats.dwYpos, uint32_t(JoyBias.Y)) / 16;
    e->dyaw += AxisDelta(JoyStats.dwXpos, uint32_t(JoyBias.X)) / 8;
    e->dz += AxisDelta(JoyCaps.wZmax, JoyStats.dwZpos) / 16;
    buttons = JoyStats.dwButtons;
  }
  buttons |= FireKeys();
  // Button 1 fires single shots, button 2 twin shots; the rate limit is
  // read again between them, so with both down only the single shot goes.
  if ((buttons & kButton1) && e->MyShootTime < GameTime) FireSingle(e, e->dz, 0.1);
  if ((buttons & kButton2) && e->MyShootTime < GameTime) {
    const float first[3] = {e->x - 2, e->y, e->z - 2};
    const float second[3] = {e->x + 2, e->y, e->z + 2};
    FireTwin(e, first, second, e->yaw, e->pitch);
  }

  if (keys[VK_UP])
    e->dpitch -= 8 * step;
  else if (keys[VK_DOWN])
    e->dpitch += 8 * step;
  if (keys[VK_LEFT])
    e->dyaw -= 8 * step;
  else if (keys[VK_RIGHT])
    e->dyaw += 8 * step;
}
