// Window and message layer: the few window, message, text and clock calls
// the game modules make, shaped like the desktop API they were written
// against, over whichever backend the program links.
#pragma once
#include <cstdint>
#include <string>

#include "support/keycodes.h"

struct WindowRec;
typedef WindowRec *HWND;
typedef void *HINSTANCE;
typedef struct DeviceContext *HDC;
typedef void *HGDIOBJ;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef LRESULT (*WNDPROC)(HWND, unsigned, WPARAM, LPARAM);

struct RECT {
  int left, top, right, bottom;
};

struct MSG {
  HWND hwnd;
  unsigned message;
  WPARAM wParam;
  LPARAM lParam;
};

struct WNDCLASSEX {
  unsigned cbSize;
  unsigned style;
  WNDPROC lpfnWndProc;
  int cbClsExtra, cbWndExtra;
  HINSTANCE hInstance;
  void *hIcon, *hCursor, *hbrBackground;
  const char *lpszMenuName;
  const char *lpszClassName;
  void *hIconSm;
};

struct TEXTMETRIC {
  int tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
  int tmAveCharWidth, tmMaxCharWidth;
};

// Messages.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_MOUSEMOVE 0x0200
#define WM_APP 0x8000
// A line for the console from the platform layer: where a screenshot went,
// whether the sound is muted and the pointer held. lParam points to its
// text (as standard error has it after "skyvex: "), valid while the
// message is handled.
#define WM_APP_NOTE (WM_APP + 0)

#define PM_REMOVE 1
#define CS_VREDRAW 1
#define CS_HREDRAW 2
#define WS_OVERLAPPEDWINDOW 0x00CF0000u
#define CW_USEDEFAULT ((int)0x80000000)
#define SW_SHOWNORMAL 1
#define SYSTEM_FIXED_FONT 16
#define WHITE_BRUSH 0
#define IDI_APPLICATION 32512
#define IDC_ARROW 32512

#define LOWORD(l) ((unsigned)((uintptr_t)(l) & 0xFFFF))
#define HIWORD(l) ((unsigned)(((uintptr_t)(l) >> 16) & 0xFFFF))
#define MAKELPARAM(lo, hi) ((LPARAM)(((uintptr_t)(hi) & 0xFFFF) << 16 | ((uintptr_t)(lo) & 0xFFFF)))

// Window class and the program's one window. Creating the first window
// opens the windowing system; without a display the program ends there
// with one line on standard error and exit code 2.
int RegisterClassEx(const WNDCLASSEX *wc);
void *LoadIcon(HINSTANCE inst, int id);
void *LoadCursor(HINSTANCE inst, int id);
void *GetStockObject(int id);
HWND CreateWindow(const char *className, const char *title, unsigned style, int x, int y,
                  int w, int h, HWND parent, void *menu, HINSTANCE inst, void *param);
int ShowWindow(HWND hwnd, int cmdShow);   // shows it and sends WM_MOVE and WM_SIZE
int UpdateWindow(HWND hwnd);
int DestroyWindow(HWND hwnd);              // sends WM_DESTROY

// Messages. PeekMessage drains what the windowing system has delivered;
// the first call after an empty queue asks the backend for new events.
// Keys pressed with Alt, and F10, come as WM_SYSKEYDOWN and WM_SYSKEYUP
// (system_keys.h).
int PeekMessage(MSG *msg, HWND hwnd, unsigned filterMin, unsigned filterMax, unsigned remove);
int TranslateMessage(const MSG *msg);
LRESULT DispatchMessage(const MSG *msg);
LRESULT DefWindowProc(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Writes "skyvex: text" on standard error and queues it as WM_APP_NOTE,
// so that a player started from a launcher sees it on the console too.
void PostNote(const std::string &text);

// Text output into the window's client area (y grows downward).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
int GetTextMetrics(HDC hdc, TEXTMETRIC *tm);
int TextOut(HDC hdc, int x, int y, const char *text, int len);
// Moves the pixels of `scroll` by (dx, dy) inside `clip`; the uncovered
// band keeps its old pixels unless a repaint erases it.
int ScrollWindow(HWND hwnd, int dx, int dy, const RECT *scroll, const RECT *clip);
int ValidateRect(HWND hwnd, const RECT *rect);
// The window keeps the last few hundred lines written into it and draws
// them again after a resize; the mouse wheel over it scrolls them back.
// Page Up and Page Down while it has the keyboard focus scroll them back
// and forth by a page: true when the key was one of those and the window
// has the focus (the key is then the window's own).
bool ConsolePageKey(WPARAM key);

// Before the first window is created: the file the windows' sizes and
// places are read from as they open and kept in at a normal exit; empty:
// they open at their usual places and nothing is kept.
void RememberWindows(const char *stateFile);
// Before the first window is created: one, the console shows as a pane
// beside the picture in the display's window; else as a window of its own.
void UseOneWindow(bool one);

// A modal message box; returns once it is dismissed.
int MessageBox(HWND hwnd, const char *text, const char *caption, unsigned style);

// Milliseconds of wall time since the process started (monotonic).
uint32_t MsClock(void);
// Seed for the pseudo-random generator: the millisecond clock, unless the
// platform was given a fixed seed.
unsigned StartSeed(void);
