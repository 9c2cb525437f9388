// The program's window: key state, the scrolling text console, and the
// window procedure that feeds them.
#pragma once
#include "compat/win.h"
#include "support/game_keys.h"

// 1 while the game's key with that virtual-key code is down: the game
// reads each key at its own letter, wherever the settings put it. A key
// pressed and let go before a frame has looked stays down for one frame,
// and its further moves wait for the frames after, so that every press
// counts once.
extern int keys[256];
extern int UseKeys;     // 0: every key but Caps Lock asks to quit
extern HWND mainhwnd;
extern HINSTANCE g_hinst;
extern int cxChar, cyChar;  // console character width and line height
extern TEXTMETRIC tm;
extern HDC hdc;
extern RECT rect;           // console rectangle from the last accepted WM_SIZE
extern const char szAppName[];
extern char MyS[256];       // shared buffer in which console lines are formatted

// Where the game's keys are (the settings'); until this is called each is
// at its own key.
void UseKeyPlaces(const KeyPlaces &places);
// The key the game's key `original` is at now; 0 when at none.
int KeyAt(int original);
// The frame loop has looked at the keys: a press it saw may be let go.
void KeysSeen(void);

HWND StartWindow(HINSTANCE hInstance, int iCmdShow);
LRESULT DemoWindowProc(HWND hwnd, unsigned iMsg, WPARAM wParam, LPARAM lParam);
// Writes one line at the bottom of the console, scrolling the rest up.
int Print(const char *mytext);
