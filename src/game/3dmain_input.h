// Which input devices the game reads (3dmain.cpp): the mouse as asked at
// start, the joystick until J turns it off or a read fails.
#pragma once

extern int mouseon;
extern int JoyActive;
