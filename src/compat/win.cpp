// Window and message layer over the backend. There is one window, the
// console; its messages are queued here and handed to its procedure by
// DispatchMessage, all on the program's one thread.
#include "compat/win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "compat/backend.h"
#include "compat/dinput.h"
#include "compat/system_keys.h"

struct WindowRec {
  WNDPROC proc = nullptr;
  bool alive = false;
};

struct DeviceContext {
  HWND hwnd;
};

static WindowRec g_window;
static DeviceContext g_dc;
static std::string g_className;
static WNDPROC g_classProc = nullptr;
static std::deque<MSG> g_queue;
// The texts of the WM_APP_NOTE messages queued, in their order, and the
// one whose message was last taken from the queue.
static std::deque<std::string> g_notes;
static std::string g_noteTaken;
static bool g_quitPosted = false;
static int g_quitCode = 0;
static bool g_pumpNext = true;  // the next PeekMessage starts a new drain

int RegisterClassEx(const WNDCLASSEX *wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  g_className = wc->lpszClassName;
  g_classProc = wc->lpfnWndProc;
  return 1;
}

void *LoadIcon(HINSTANCE, int) { return nullptr; }  // no icon resources: the desktop default shows
void *LoadCursor(HINSTANCE, int) { return nullptr; }
void *GetStockObject(int id) { return reinterpret_cast<void *>(intptr_t(id + 1)); }

static LRESULT send(HWND hwnd, unsigned msg, WPARAM w, LPARAM l) {
  if (!hwnd || !hwnd->proc) return 0;
  return hwnd->proc(hwnd, msg, w, l);
}

HWND CreateWindow(const char *className, const char *title, unsigned, int, int, int, int, HWND,
                  void *, HINSTANCE, void *) {
  if (!className || g_className != className || g_window.alive) return nullptr;
  if (!bk::init()) std::exit(2);  // the backend has said why on standard error
  if (!bk::consoleCreate(title ? title : "")) return nullptr;
  g_window.proc = g_classProc;
  g_window.alive = true;
  send(&g_window, WM_CREATE, 0, 0);
  return &g_window;
}

int ShowWindow(HWND hwnd, int) {
  if (!hwnd || !hwnd->alive) return 0;
  bk::consoleShow();
  int w = 0, h = 0;
  bk::consoleSize(&w, &h);
  send(hwnd, WM_MOVE, 0, 0);
  send(hwnd, WM_SIZE, 0, MAKELPARAM(w, h));
  return 1;
}

int UpdateWindow(HWND hwnd) { return hwnd && hwnd->alive; }

int DestroyWindow(HWND hwnd) {
  if (!hwnd || !hwnd->alive) return 0;
  send(hwnd, WM_DESTROY, 0, 0);
  hwnd->alive = false;
  bk::consoleDestroy();
  return 1;
}

// Turns one backend event into a window message for the console window.
// A key-down's lParam: a repeat count of 1, and bit 30 (the key was down)
// for an auto-repeat; a key-up's has bits 30 and 31 set.
static void queueEvent(const bk::Event &e) {
  MSG m{&g_window, 0, 0, 0};
  switch (e.type) {
    case bk::EV_KEYDOWN:
    case bk::EV_KEYUP: {
      const bool system = SystemKey(e);
      m.wParam = WPARAM(e.key);
      if (e.type == bk::EV_KEYDOWN) {
        m.message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
        m.lParam = LPARAM(1) | (e.repeat ? (LPARAM(1) << 30) : 0);
      } else {
        m.message = system ? WM_SYSKEYUP : WM_KEYUP;
        m.lParam = LPARAM(1) | (LPARAM(3) << 30);
      }
      break;
    }
    case bk::EV_SIZE: m.message = WM_SIZE; m.lParam = MAKELPARAM(e.width, e.height); break;
    case bk::EV_MOVE: m.message = WM_MOVE; m.lParam = MAKELPARAM(e.x, e.y); break;
    case bk::EV_FOCUS:
      DiFocus(e.gained);
      m.message = e.gained ? WM_SETFOCUS : WM_KILLFOCUS;
      break;
    case bk::EV_CLOSE: m.message = WM_CLOSE; break;
    case bk::EV_MOUSEMOTION:
      // Relative motion and the buttons belong to the mouse device, not to
      // the window.
      DiMouseMotion(e.dx, e.dy);
      return;
    case bk::EV_MOUSEBUTTON:
      DiMouseButton(e.button, e.down);
      return;
  }
  g_queue.push_back(m);
}

void PostNote(const std::string &text) {
  std::fprintf(stderr, "skyvex: %s\n", text.c_str());
  if (!g_window.alive) return;
  g_notes.push_back(text);
  g_queue.push_back(MSG{&g_window, WM_APP_NOTE, 0, 0});
}

int PeekMessage(MSG *msg, HWND, unsigned, unsigned, unsigned remove) {
  if (g_pumpNext) {
    g_pumpNext = false;
    bk::pumpEvents();
  }
  if (g_queue.empty()) {
    bk::Event e;
    while (bk::pollEvent(&e))
      if (g_window.alive) queueEvent(e);
  }
  if (!g_queue.empty()) {
    *msg = g_queue.front();
    if (msg->message == WM_APP_NOTE) {
      if (remove & PM_REMOVE) {
        g_noteTaken = std::move(g_notes.front());
        g_notes.pop_front();
      }
      msg->lParam = LPARAM((remove & PM_REMOVE) ? g_noteTaken.c_str() : g_notes.front().c_str());
    }
    if (remove & PM_REMOVE) g_queue.pop_front();
    return 1;
  }
  if (g_quitPosted) {
    *msg = MSG{nullptr, WM_QUIT, WPARAM(g_quitCode), 0};
    if (remove & PM_REMOVE) g_quitPosted = false;
    return 1;
  }
  g_pumpNext = true;
  return 0;
}

int TranslateMessage(const MSG *) { return 0; }

LRESULT DispatchMessage(const MSG *msg) {
  if (!msg || !msg->hwnd || !msg->hwnd->alive) return 0;
  return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProc(HWND hwnd, unsigned msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

void PostQuitMessage(int exitCode) {
  g_quitPosted = true;
  g_quitCode = exitCode;
}

HDC GetDC(HWND hwnd) {
  g_dc.hwnd = hwnd;
  return &g_dc;
}

int ReleaseDC(HWND, HDC) { return 1; }
HGDIOBJ SelectObject(HDC, HGDIOBJ obj) { return obj; }

int GetTextMetrics(HDC, TEXTMETRIC *tm) {
  int cell = 0, height = 0, ascent = 0, leading = 0;
  bk::consoleFontMetrics(&cell, &height, &ascent, &leading);
  std::memset(tm, 0, sizeof *tm);
  tm->tmHeight = height;
  tm->tmAscent = ascent;
  tm->tmDescent = height - ascent;
  tm->tmExternalLeading = leading;
  tm->tmAveCharWidth = cell;
  tm->tmMaxCharWidth = cell;
  return 1;
}

int TextOut(HDC hdc, int x, int y, const char *text, int len) {
  if (!hdc || !hdc->hwnd || !hdc->hwnd->alive || !text || len < 0) return 0;
  bk::consoleText(x, y, text, len);
  return 1;
}

int ScrollWindow(HWND hwnd, int dx, int dy, const RECT *scroll, const RECT *clip) {
  (void)dx;  // the console only scrolls vertically
  if (!hwnd || !hwnd->alive || !scroll) return 0;
  RECT r = *scroll;
  if (clip) {
    r.left = r.left > clip->left ? r.left : clip->left;
    r.top = r.top > clip->top ? r.top : clip->top;
    r.right = r.right < clip->right ? r.right : clip->right;
    r.bottom = r.bottom < clip->bottom ? r.bottom : clip->bottom;
  }
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  bk::consoleScroll(r.left, r.top, r.right, r.bottom, dy);
  return 1;
}

int ValidateRect(HWND, const RECT *) { return 1; }  // nothing is ever repainted after a scroll

bool ConsolePageKey(WPARAM key) {
  if (key != VK_PRIOR && key != VK_NEXT) return false;
  return g_window.alive && bk::consolePage(key == VK_PRIOR ? 1 : -1);
}

void RememberWindows(const char *stateFile) { bk::rememberWindows(stateFile ? stateFile : ""); }

void UseOneWindow(bool one) { bk::useOneWindow(one); }

int MessageBox(HWND, const char *text, const char *caption, unsigned style) {
  bk::messageBox(caption ? caption : "", text ? text : "", style);
  return 1;
}

uint32_t MsClock(void) { return bk::clockMs(); }

unsigned StartSeed(void) {
  unsigned seed;
  return bk::fixedSeed(&seed) ? seed : MsClock();
}
