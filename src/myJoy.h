// The joystick: position and capability records of joystick 0.
#pragma once
#include "win.h"

// Number of usable joysticks (0 when there is none).
int DIInitJoy(HWND hwnd);
void JoyFixBias(void);
