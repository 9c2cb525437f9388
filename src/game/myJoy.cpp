/*
 * Reads the joystick through the Windows multimedia calls, asking the demo functions first. When
 * one of them returns true, its data is used and the device is left alone; otherwise the device's
 * answer is passed on to the demo code.
 */
#include "game/myJoy.h"

#include "game/demo.h"

JOYINFOEX JoyStats;
JOYCAPSA JoyCaps;
JoyBias_t JoyBias;
int joynum = 0;
bool JoyCapsRead = false;

int DIInitJoy(HWND) { return int(joyGetNumDevs()); }

int JoyRead(HWND, int joy) {
  int result = 0;
  if (DemoJoystick(&result, &JoyStats)) return result;
  JoyStats.dwFlags = JOY_RETURNALL;
  result = int(joyGetPosEx(UINT(joy), &JoyStats));
  // The result code goes along with the position, so a failed read is passed on too.
  DemoJoystickRead(result, JoyStats);
  return result;
}

// Sums as unsigned 32-bit numbers, halved rounding down.
static int Centre(uint32_t lo, uint32_t hi) { return int((lo + hi) >> 1); }

void JoyFixBias(void) {
  // A range of 0 to 65535 gives the centre 32767.
  JoyBias.X = Centre(JoyCaps.wXmin, JoyCaps.wXmax);
  JoyBias.Y = Centre(JoyCaps.wYmin, JoyCaps.wYmax);
  JoyBias.Z = Centre(JoyCaps.wZmin, JoyCaps.wZmax);
  JoyBias.R = Centre(JoyCaps.wRmin, JoyCaps.wRmax);
  JoyBias.U = Centre(JoyCaps.wUmin, JoyCaps.wUmax);
  JoyBias.V = Centre(JoyCaps.wVmin, JoyCaps.wVmax);
}

bool JoyReadCaps(int joy) {
  bool read = false;
  if (!DemoJoystickCaps(&read, &JoyCaps)) {
    read = joyGetDevCapsA(UINT(joy), &JoyCaps, sizeof(JOYCAPSA)) == JOYERR_NOERROR;
    DemoJoystickCapsRead(read, JoyCaps);
  }
  if (!read) return false;
  JoyFixBias();
  JoyCapsRead = true;
  return true;
}
