#include "myJoy.h"

// The joystick comes with the input-device work; until then none is found.
int DIInitJoy(HWND) { return 0; }
void JoyFixBias(void) {}
