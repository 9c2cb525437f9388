#include "game/winstuff.h"

#include <cstring>

#include "compat/glide.h"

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
    case WM_KEYDOWN:
      if (wParam >= 256) return 0;
      if (wParam == VK_CAPITAL) {
        UseKeys = UseKeys ? 0 : 1;
      } else if (UseKeys) {
        if (!ConsolePageKey(wParam)) keys[wParam] = 1;
      } else {
        keys['Q'] = 1;
      }
      return 0;
    case WM_KEYUP:
      if (wParam < 256) keys[wParam] = 0;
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
