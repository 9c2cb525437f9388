// The joystick: joystick 0's position record, its capabilities read once at
// start-up, and the centre of each axis's range.
#pragma once
#include "compat/mmjoy.h"
#include "compat/win.h"

struct JoyBias_t {
  int X, Y, Z, R, U, V;
};

extern JOYINFOEX JoyStats;  // the last position read
extern JOYCAPSA JoyCaps;    // capabilities of joystick 0
extern JoyBias_t JoyBias;   // centre of each axis's range
extern int joynum;          // the joystick the pilot controls read
extern bool JoyCapsRead;    // JoyCaps and JoyBias are those of the device read now

// Joystick numbers the system's driver serves; 0 without joystick support.
int DIInitJoy(HWND hwnd);
// Reads every axis, the hat and the buttons of joystick `joy` into
// JoyStats: JOYERR_NOERROR, or the error (for instance when unplugged).
int JoyRead(HWND hwnd, int joy);
// The centre of every axis from JoyCaps: the middle of its range.
void JoyFixBias(void);
// JoyCaps from joystick `joy` and the centres from them, JoyCapsRead set;
// false, with both left as they were, when no device is there.
bool JoyReadCaps(int joy);
