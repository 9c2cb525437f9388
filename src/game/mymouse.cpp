#include "game/mymouse.h"

#include "game/demo.h"
#include "game/winstuff.h"

LPDIRECTINPUT g_pdi = nullptr;
LPDIRECTINPUTDEVICE g_pMouse = nullptr;
HANDLE g_hevtMouse = nullptr;
float GDx = 0, GDy = 0;

static const DWORD kMouseBufferSize = 16;  // events kept between two reads
static int g_mouseSetUp = 0;               // every DIInit step up to the buffer size succeeded

static int Failed(const char *step) {
  Print(step);
  return 0;
}

int DIInit(HWND hwnd) {
  if (FAILED(DirectInputCreate(g_hinst, DIRECTINPUT_VERSION, &g_pdi, nullptr)))
    return Failed("DirectInputCreate");
  if (FAILED(g_pdi->CreateDevice(GUID_SysMouse, &g_pMouse, nullptr)))
    return Failed("CreateDevice(SysMouse)");
  if (FAILED(g_pMouse->SetDataFormat(&c_dfDIMouse))) return Failed("SetDataFormat");
  if (FAILED(g_pMouse->SetCooperativeLevel(hwnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND)))
    return Failed("SetCooperativeLevel");
  g_hevtMouse = CreateEvent(nullptr, 0, 0, nullptr);
  if (!g_hevtMouse) return Failed("CreateEvent");
  if (FAILED(g_pMouse->SetEventNotification(g_hevtMouse))) return Failed("SetEventNotification");
  DIPROPDWORD dipdw;
  dipdw.diph.dwSize = sizeof(DIPROPDWORD);
  dipdw.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  dipdw.diph.dwObj = 0;
  dipdw.diph.dwHow = DIPH_DEVICE;
  dipdw.dwData = kMouseBufferSize;
  if (FAILED(g_pMouse->SetProperty(DIPROP_BUFFERSIZE, &dipdw.diph))) return Failed("Set Buffer Size");
  g_mouseSetUp = 1;
  // Without the focus yet this fails; the first read that has it acquires.
  g_pMouse->Acquire();
  return 1;
}

void DITerm(void) {
  if (g_pdi) {
    g_pdi->Release();
    g_pdi = nullptr;
  }
  if (g_pMouse) {
    g_pMouse->Release();
    g_pMouse = nullptr;
  }
  if (g_hevtMouse) {
    CloseHandle(g_hevtMouse);
    g_hevtMouse = nullptr;
  }
  g_mouseSetUp = 0;
}

// Drains the device's buffer into GDx and GDy.
static void DeviceMouseRead(void) {
  if (!g_pMouse) return;
  bool acquiredNow = false;
  for (;;) {
    DIDEVICEOBJECTDATA od;
    DWORD n = 1;
    HRESULT hr = g_pMouse->GetDeviceData(sizeof od, &od, &n, 0);
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
      // Switching to another window takes the device away. Take it again
      // once the program has the focus back, so that the mouse works again;
      // until then the read has no effect. A device whose set-up failed
      // stays as it is.
      if (!g_mouseSetUp || acquiredNow || FAILED(g_pMouse->Acquire())) return;
      acquiredNow = true;
      continue;
    }
    if (FAILED(hr) || n == 0) return;
    if (od.dwOfs == DIMOFS_X)
      UpdateCursorPosition(int32_t(od.dwData), 0);
    else if (od.dwOfs == DIMOFS_Y)
      UpdateCursorPosition(0, int32_t(od.dwData));
  }
}

int MouseRead(HWND) {
  if (DemoMouseMotion(&GDx, &GDy)) return 0;
  DeviceMouseRead();
  DemoMouseMotionRead(GDx, GDy);
  return 0;
}

void UpdateCursorPosition(int dx, int dy) {
  if (dx != 0) GDx = float(dx);
  if (dy != 0) GDy = float(dy);
}

void MouseHoldAllowed(int allowed) { DiHoldAllowed(allowed != 0); }

static int DeviceMouseButtons(void) {
  DIMOUSESTATE state;
  if (!g_pMouse || FAILED(g_pMouse->GetDeviceState(sizeof state, &state))) return 0;
  int buttons = 0;
  for (int b = 0; b < 2; b++)
    if (state.rgbButtons[b] & 0x80) buttons |= 1 << b;
  return buttons;
}

int MouseButtons(void) {
  int buttons = 0;
  if (DemoMouseButtons(&buttons)) return buttons;
  buttons = DeviceMouseButtons();
  DemoMouseButtonsRead(buttons);
  return buttons;
}
