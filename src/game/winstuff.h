// The program's window: key state, the scrolling text console, and the
// window procedure that feeds them.
#pragma once
#include "compat/win.h"

extern int keys[256];   // 1 while the key with that virtual-key code is down
extern int UseKeys;     // 0: every key but Caps Lock asks to quit
extern HWND mainhwnd;
extern HINSTANCE g_hinst;
extern int cxChar, cyChar;  // console character width and line height
extern TEXTMETRIC tm;
extern HDC hdc;
extern RECT rect;           // console rectangle from the last accepted WM_SIZE
extern const char szAppName[];
extern char MyS[256];       // shared buffer in which console lines are formatted

HWND StartWindow(HINSTANCE hInstance, int iCmdShow);
LRESULT DemoWindowProc(HWND hwnd, unsigned iMsg, WPARAM wParam, LPARAM lParam);
// Writes one line at the bottom of the console, scrolling the rest up.
int Print(const char *mytext);
