#include "mymouse.h"

float GDx = 0, GDy = 0;

// The mouse device comes with the input-device work; until then there is
// no mouse and reads leave GDx and GDy as the caller set them.
int DIInit(HWND) { return 0; }
void DITerm(void) {}
int MouseRead(HWND) { return 0; }

void UpdateCursorPosition(int dx, int dy) {
  if (dx != 0) GDx = float(dx);
  if (dy != 0) GDy = float(dy);
}
