/*
 * Answers joystick queries from what the backend reports at the moment of the call. Both record
 * calls check the caller's record size first, then use one lookup that yields the device or an
 * error code, and write the record only once it succeeds. The pad button choice is shared by all
 * joystick numbers and applies from the next position read.
 */
#include "compat/mmjoy.h"

#include <cstring>

#include "compat/backend.h"

namespace {

bool supported() { return bk::joyOpen(); }

int g_padFire = 0, g_padTwin = 1;

// A pad's button word with its fire buttons as buttons 1 and 2.
uint32_t padButtons(uint32_t buttons) {
  const uint32_t fire = (buttons >> g_padFire) & 1, twin = (buttons >> g_padTwin) & 1;
  // Bits 0 and 1 are replaced and the rest kept: with fire 2 and twin 1, button 2 held alone (word
  // 4) gives 5, so it still shows at its own bit too.
  return (buttons & ~3u) | fire | twin << 1;
}

// The device behind joystick `id`, or the error to report.
MMRESULT device(UINT id, bk::JoyDevice *d) {
  if (!supported()) return MMSYSERR_NODRIVER;
  if (id >= MAXJOYSTICKS) return JOYERR_PARMS;
  if (!bk::joyDevice(int(id), d)) return JOYERR_UNPLUGGED;
  return JOYERR_NOERROR;
}

}  // namespace

UINT joyGetNumDevs(void) { return supported() ? MAXJOYSTICKS : 0; }

MMRESULT joyGetDevCapsA(UINT id, JOYCAPSA *caps, UINT size) {
  if (!caps || size != sizeof(JOYCAPSA)) return MMSYSERR_INVALPARAM;
  bk::JoyDevice d;
  MMRESULT r = device(id, &d);
  if (r != JOYERR_NOERROR) return r;
  std::memset(caps, 0, sizeof *caps);
  std::memcpy(caps->szPname, d.name, sizeof caps->szPname);
  caps->szPname[sizeof caps->szPname - 1] = '\0';
  uint32_t *range[6][2] = {{&caps->wXmin, &caps->wXmax}, {&caps->wYmin, &caps->wYmax},
                           {&caps->wZmin, &caps->wZmax}, {&caps->wRmin, &caps->wRmax},
                           {&caps->wUmin, &caps->wUmax}, {&caps->wVmin, &caps->wVmax}};
  static const uint32_t hasFlag[6] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
  for (int a = 0; a < 6; a++) {
    if (!d.hasAxis[a]) continue;
    *range[a][1] = 65535;
    caps->wCaps |= hasFlag[a];
    caps->wNumAxes++;
  }
  if (d.hasPov) caps->wCaps |= JOYCAPS_HASPOV;
  caps->wMaxAxes = 6;
  caps->wNumButtons = uint32_t(d.numButtons);
  caps->wMaxButtons = 32;
  caps->wPeriodMin = 10;
  caps->wPeriodMax = 1000;
  return JOYERR_NOERROR;
}

MMRESULT joyGetPosEx(UINT id, JOYINFOEX *info) {
  if (!info || info->dwSize != sizeof(JOYINFOEX)) return MMSYSERR_INVALPARAM;
  bk::JoyDevice d;
  MMRESULT r = device(id, &d);
  if (r != JOYERR_NOERROR) return r;
  uint32_t *pos[6] = {&info->dwXpos, &info->dwYpos, &info->dwZpos,
                      &info->dwRpos, &info->dwUpos, &info->dwVpos};
  // JOY_RETURNX shifted by a runs from 0x01 to 0x20, so pos must stay in the order X, Y, Z, R, U,
  // V.
  for (int a = 0; a < 6; a++)
    if (info->dwFlags & (JOY_RETURNX << a)) *pos[a] = d.hasAxis[a] ? uint32_t(d.axis[a]) : 0;
  if (info->dwFlags & JOY_RETURNPOV)
    info->dwPOV = d.hasPov && d.pov >= 0 ? uint32_t(d.pov) : JOY_POVCENTERED;
  if (info->dwFlags & JOY_RETURNBUTTONS) {
    info->dwButtons = d.pad ? padButtons(d.buttons) : d.buttons;
    info->dwButtonNumber = 0;
    // Each pass clears the lowest set bit of the unmapped word, so a button copied to bit 0 counts
    // once.
    for (uint32_t b = d.buttons; b; b &= b - 1) info->dwButtonNumber++;
  }
  return JOYERR_NOERROR;
}

void JoyUsePadButtons(int fire, int twin) {
  // Each index is checked by itself, so -1 leaves that one unchanged.
  if (fire >= 0 && fire < bk::kJoyMostButtons) g_padFire = fire;
  if (twin >= 0 && twin < bk::kJoyMostButtons) g_padTwin = twin;
}
