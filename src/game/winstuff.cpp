#include "game/winstuff.h"

#include <cstring>
#include <deque>

#include "compat/glide.h"
#include "support/console_history.h"

int keys[256];
int UseKeys = 0;
HWND mainhwnd;
HINSTANCE g_hinst;
int cxChar, cyChar;
TEXTMETRIC tm;
HDC hdc;
RECT rect = {0, 0, 0, 0};
const char szAppName[] = "Skyvex";
char MyS[256];

namespace {

// The game's key each key of the keyboard is (0: none), by virtual-key code.
int g_gameKeyOf[256];
bool g_keyPlacesSet = false;

// A key's move as its message says: down or up, and whether a down is
// the key's auto-repeat.
struct KeyMove {
  bool down, repeat;
};
// A key pressed since the last frame looked, and the moves of a key
// waiting for the frame after the one that sees its press (a release, and
// what comes after it).
bool g_unseen[256];
std::deque<KeyMove> g_later[256];
// So many presses of one key wait at most; one more is lost, with the
// release that goes with it.
const size_t kMostWaiting = 64;
bool g_lostPress[256];

int gameKeyOf(WPARAM key) {
  if (!g_keyPlacesSet) return int(key);
  return g_gameKeyOf[key];
}

void apply(int k, KeyMove m) {
  keys[k] = m.down ? 1 : 0;
  if (m.down && !m.repeat) g_unseen[k] = true;
}

void move(int k, KeyMove m) {
  if (k <= 0 || k >= 256) return;
  std::deque<KeyMove> &later = g_later[k];
  if (later.empty() && !(g_unseen[k] && !m.down)) {
    apply(k, m);
    return;
  }
  if (m.down && later.size() >= kMostWaiting) {
    g_lostPress[k] = true;
    return;
  }
  if (!m.down && g_lostPress[k]) {
    g_lostPress[k] = false;
    return;
  }
  later.push_back(m);
}

}  // namespace

void UseKeyPlaces(const KeyPlaces &places) {
  for (int k = 0; k < 256; k++) g_gameKeyOf[k] = k;
  // A game key moved elsewhere leaves its own key without a use, unless
  // another is moved there.
  for (int i = 0; i < kGameKeys; i++)
    if (places[size_t(i)] != gameKey(i).original) g_gameKeyOf[gameKey(i).original] = 0;
  for (int i = 0; i < kGameKeys; i++)
    if (places[size_t(i)] > 0 && places[size_t(i)] < 256) g_gameKeyOf[places[size_t(i)]] = gameKey(i).original;
  g_keyPlacesSet = true;
}

int KeyAt(int original) {
  if (!g_keyPlacesSet) return original;
  for (int k = 0; k < 256; k++)
    if (g_gameKeyOf[k] == original) return k;
  return 0;
}

void KeysSeen(void) {
  for (int k = 0; k < 256; k++) {
    g_unseen[k] = false;
    std::deque<KeyMove> &later = g_later[k];
    while (!later.empty()) {
      const KeyMove m = later.front();
      later.pop_front();
      apply(k, m);
      if (g_unseen[k]) break;  // a press, for the next frame to see
    }
  }
}

HWND StartWindow(HINSTANCE hInstance, int iCmdShow) {
  g_hinst = hInstance;
  WNDCLASSEX wndclass;
  wndclass.cbSize = sizeof wndclass;
  wndclass.style = CS_HREDRAW | CS_VREDRAW;
  wndclass.lpfnWndProc = DemoWindowProc;
  wndclass.cbClsExtra = 0;
  wndclass.cbWndExtra = 0;
  wndclass.hInstance = hInstance;
  wndclass.hIcon = LoadIcon(hInstance, IDI_APPLICATION);
  wndclass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wndclass.hbrBackground = GetStockObject(WHITE_BRUSH);
  wndclass.lpszMenuName = nullptr;
  wndclass.lpszClassName = szAppName;
  wndclass.hIconSm = LoadIcon(hInstance, IDI_APPLICATION);
  RegisterClassEx(&wndclass);

  HWND hwnd = CreateWindow(szAppName, szAppName, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
  ShowWindow(hwnd, iCmdShow);
  UpdateWindow(hwnd);
  mainhwnd = hwnd;
  return hwnd;
}

LRESULT DemoWindowProc(HWND hwnd, unsigned iMsg, WPARAM wParam, LPARAM lParam) {
  switch (iMsg) {
    case WM_CREATE:
      hdc = GetDC(hwnd);
      SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
      GetTextMetrics(hdc, &tm);
      cxChar = tm.tmAveCharWidth;
      cyChar = tm.tmHeight + tm.tmExternalLeading;
      ReleaseDC(hwnd, hdc);
      return 0;
    case WM_MOVE:
      if (!grSstControl(GR_CONTROL_MOVE)) return 0;
      break;
    case WM_SIZE:
      if (!grSstControl(GR_CONTROL_RESIZE)) return 0;
      rect = RECT{0, 0, int(LOWORD(lParam)), int(HIWORD(lParam))};
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return 0;
    case WM_KEYDOWN: {
      if (wParam >= 256) return 0;
      const bool repeat = (lParam >> 30) & 1;
      if (wParam == VK_CAPITAL) {
        // The program's own switch, whatever the lock's light says; each
        // auto-repeat switches too, as every key-down did.
        UseKeys = UseKeys ? 0 : 1;
        Print(UseKeys ? "Keys on" : "Keys off: any key quits");
      } else if (UseKeys) {
        if (!ConsolePageKey(wParam)) move(gameKeyOf(wParam), {true, repeat});
      } else {
        keys['Q'] = 1;
      }
      return 0;
    }
    case WM_KEYUP:
      if (wParam < 256 && wParam != VK_CAPITAL) move(gameKeyOf(wParam), {false, false});
      return 0;
    case WM_APP_NOTE:
      Print(consoleLineOf(reinterpret_cast<const char *>(lParam)).c_str());
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
  }
  return DefWindowProc(hwnd, iMsg, wParam, lParam);
}

int Print(const char *mytext) {
  ScrollWindow(mainhwnd, 0, -cyChar, &rect, &rect);
  hdc = GetDC(mainhwnd);
  SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
  int y = cyChar > 0 ? (rect.bottom / cyChar - 2) * cyChar : 0;
  int result = TextOut(hdc, cxChar * 2, y, mytext, int(std::strlen(mytext)));
  ReleaseDC(mainhwnd, hdc);
  ValidateRect(mainhwnd, &rect);
  return result;
}
