// The mouse: the system mouse as a buffered relative device, held by the
// program while the display window has the focus and the game allows it.
// Each read leaves the latest movement of each axis in GDx and GDy, in
// device counts (positive to the right and toward the user).
#pragma once
#include "compat/dinput.h"

extern LPDIRECTINPUT g_pdi;
extern LPDIRECTINPUTDEVICE g_pMouse;
extern HANDLE g_hevtMouse;
extern float GDx, GDy;

// Sets the mouse up for `hwnd`: 1 when every step succeeded, 0 after a
// failed step, whose name goes to the console.
int DIInit(HWND hwnd);
// Releases what DIInit made; safe after a failed or no set-up.
void DITerm(void);
// Drains the device's buffer into GDx and GDy; always 0. The caller sets
// both to 0 first: they stay 0 when the mouse has not moved.
int MouseRead(HWND hwnd);
// One movement event: a non-zero dx becomes GDx, a non-zero dy GDy.
void UpdateCursorPosition(int dx, int dy);
// Whether the game lets the mouse hold the pointer now (keys on and not
// paused); said every frame, it takes effect on a change.
void MouseHoldAllowed(int allowed);
// The mouse's buttons while the pointer is held: bit 0 the left one, bit 1
// the right one; 0 without a mouse or while the pointer is free.
int MouseButtons(void);
