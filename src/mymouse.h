// The mouse: relative movement of the last read, in device counts.
#pragma once
#include "win.h"

extern float GDx, GDy;

int DIInit(HWND hwnd);
void DITerm(void);
int MouseRead(HWND hwnd);
void UpdateCursorPosition(int dx, int dy);
