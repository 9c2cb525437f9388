// The buffered relative mouse device over the backend. Motion reaches the
// device while it is acquired and the display window has the focus, the
// pointer held or free; the buttons only while it holds the pointer. Each
// non-zero axis of a motion becomes one buffered event, and when the
// buffer is full the oldest event goes. A foreground device loses its
// acquisition, and its buffer, when the program loses the focus; taking it
// again is the caller's business.
#include "compat/dinput.h"

#include <deque>
#include <new>

#include "compat/backend.h"
#include "compat/win.h"

const GUID GUID_SysMouse = {0x6F1D2B60};
const DIDATAFORMAT c_dfDIMouse = {24, 16, 2, 16, 7};

namespace {

struct EventObject {
  bool manualReset;
  bool signalled;
};

struct Mouse {
  unsigned refs = 0;
  bool formatSet = false;
  DWORD level = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;  // until the caller sets one
  HANDLE notify = nullptr;
  DWORD bufferSize = 0;
  bool acquired = false;
  bool lost = false;      // acquisition taken away; reads say so until Acquire or Unacquire
  bool overflow = false;  // events dropped since the last read
  DWORD sequence = 0;
  std::deque<DIDEVICEOBJECTDATA> buffer;
  DIMOUSESTATE state = {};  // movement since the last GetDeviceState, and the buttons
};

// The pointer hold (DiHoldAllowed): what the program allows, the display's
// focus as last seen, whether Alt+G has turned the hold around since
// either changed, and whether the pointer is held now.
struct Hold {
  bool allowed = false;
  bool displayFocus = false;
  bool turned = false;
  bool held = false;
};

DirectInput g_input;
unsigned g_inputRefs = 0;
DirectInputDevice g_device;
Mouse g_mouse;
Hold g_hold;

const unsigned char kButtonDown = 0x80;
const int kMouseButtons = 2;  // the left and the right one reach the device

bool sameFormat(const DIDATAFORMAT &a, const DIDATAFORMAT &b) {
  return a.dwSize == b.dwSize && a.dwObjSize == b.dwObjSize && a.dwFlags == b.dwFlags &&
         a.dwDataSize == b.dwDataSize && a.dwNumObjs == b.dwNumObjs;
}

void buffer(DWORD offset, int data) {
  Mouse &m = g_mouse;
  if (m.bufferSize == 0) return;
  if (m.buffer.size() >= m.bufferSize) {
    m.buffer.pop_front();
    m.overflow = true;
  }
  m.buffer.push_back({offset, DWORD(data), MsClock(), m.sequence++});
  if (m.notify) SetEvent(m.notify);
}

// Holds the pointer or lets it go as the rules say now. Letting it go
// lets the buttons go: they count only while it is held.
void updateHold() {
  Mouse &m = g_mouse;
  Hold &h = g_hold;
  const bool focus = bk::displayHasFocus();
  if (focus != h.displayFocus) h.turned = false;
  h.displayFocus = focus;
  const bool wanted = m.acquired && (m.level & DISCL_EXCLUSIVE) && focus && h.allowed != h.turned;
  if (wanted == h.held) return;
  h.held = wanted;
  // Without a hold the motion still arrives while the pointer is over the
  // display, so a refused hold does not refuse access.
  bk::mouseHold(wanted);
  if (!wanted)
    for (unsigned char &b : m.state.rgbButtons) b = 0;
}

void release(Mouse &m) {
  m = Mouse();
  updateHold();
}

}  // namespace

HRESULT DirectInputCreate(HINSTANCE, DWORD version, LPDIRECTINPUT *out, void *) {
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (g_inputRefs == 0 && !bk::mouseOpen()) return DIERR_NOTINITIALIZED;
  g_inputRefs++;
  *out = &g_input;
  return DI_OK;
}

unsigned DirectInput::Release() {
  if (g_inputRefs == 0) return 0;
  if (--g_inputRefs == 0) bk::mouseClose();
  return g_inputRefs;
}

HRESULT DirectInput::CreateDevice(const GUID &guid, LPDIRECTINPUTDEVICE *device, void *) {
  if (!device) return DIERR_INVALIDPARAM;
  *device = nullptr;
  if (guid.id != GUID_SysMouse.id) return DIERR_DEVICENOTREG;
  g_mouse.refs++;
  *device = &g_device;
  return DI_OK;
}

unsigned DirectInputDevice::Release() {
  if (g_mouse.refs == 0) return 0;
  if (g_mouse.refs == 1) {
    release(g_mouse);
    return 0;
  }
  return --g_mouse.refs;
}

HRESULT DirectInputDevice::SetDataFormat(const DIDATAFORMAT *format) {
  if (!format || !sameFormat(*format, c_dfDIMouse)) return DIERR_INVALIDPARAM;
  if (g_mouse.acquired) return DIERR_ACQUIRED;
  g_mouse.formatSet = true;
  return DI_OK;
}

HRESULT DirectInputDevice::SetCooperativeLevel(HWND hwnd, DWORD flags) {
  bool exclusive = flags & DISCL_EXCLUSIVE, nonExclusive = flags & DISCL_NONEXCLUSIVE;
  bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
  if (!hwnd || exclusive == nonExclusive || foreground == background ||
      (flags & ~DWORD(0xF)))
    return DIERR_INVALIDPARAM;
  // The pointer can be held only for a window that has the focus.
  if (exclusive && background) return DIERR_UNSUPPORTED;
  if (g_mouse.acquired) return DIERR_ACQUIRED;
  g_mouse.level = flags;
  return DI_OK;
}

HRESULT DirectInputDevice::SetEventNotification(HANDLE event) {
  if (g_mouse.acquired) return DIERR_ACQUIRED;
  g_mouse.notify = event;
  return DI_OK;
}

HRESULT DirectInputDevice::SetProperty(int property, const DIPROPHEADER *header) {
  if (property != DIPROP_BUFFERSIZE) return DIERR_UNSUPPORTED;
  if (!header || header->dwSize != sizeof(DIPROPDWORD) ||
      header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwHow != DIPH_DEVICE ||
      header->dwObj != 0)
    return DIERR_INVALIDPARAM;
  DWORD size = reinterpret_cast<const DIPROPDWORD *>(header)->dwData;
  if (size > DIBUFFERSIZE_MAX) return DIERR_INVALIDPARAM;
  if (g_mouse.acquired) return DIERR_ACQUIRED;
  g_mouse.bufferSize = size;
  return DI_OK;
}

HRESULT DirectInputDevice::Acquire() {
  Mouse &m = g_mouse;
  if (!m.formatSet) return DIERR_INVALIDPARAM;
  if (m.acquired) return DI_NOEFFECT;
  if ((m.level & DISCL_FOREGROUND) && !bk::hasFocus()) return DIERR_OTHERAPPHASPRIO;
  m.acquired = true;
  m.lost = false;
  m.overflow = false;
  m.buffer.clear();
  m.state = DIMOUSESTATE{};
  updateHold();
  return DI_OK;
}

HRESULT DirectInputDevice::Unacquire() {
  Mouse &m = g_mouse;
  m.lost = false;
  if (!m.acquired) return DI_NOEFFECT;
  m.acquired = false;
  m.buffer.clear();
  updateHold();
  return DI_OK;
}

HRESULT DirectInputDevice::GetDeviceState(DWORD cbData, void *data) {
  Mouse &m = g_mouse;
  if (!data || cbData != sizeof(DIMOUSESTATE)) return DIERR_INVALIDPARAM;
  if (m.lost) return DIERR_INPUTLOST;
  if (!m.acquired) return DIERR_NOTACQUIRED;
  *static_cast<DIMOUSESTATE *>(data) = m.state;
  m.state.lX = m.state.lY = m.state.lZ = 0;
  return DI_OK;
}

HRESULT DirectInputDevice::GetDeviceData(DWORD cbObjectData, DIDEVICEOBJECTDATA *data,
                                         DWORD *count, DWORD flags) {
  Mouse &m = g_mouse;
  if (!count || cbObjectData != sizeof(DIDEVICEOBJECTDATA) || flags != 0 ||
      (!data && *count > 0))
    return DIERR_INVALIDPARAM;
  DWORD wanted = *count;
  *count = 0;
  if (m.lost) return DIERR_INPUTLOST;
  if (!m.acquired) return DIERR_NOTACQUIRED;
  if (m.bufferSize == 0) return DIERR_NOTBUFFERED;
  while (*count < wanted && !m.buffer.empty()) {
    data[(*count)++] = m.buffer.front();
    m.buffer.pop_front();
  }
  HRESULT hr = m.overflow ? DI_BUFFEROVERFLOW : DI_OK;
  m.overflow = false;
  return hr;
}

void DiMouseMotion(int dx, int dy) {
  Mouse &m = g_mouse;
  if (!m.acquired || !bk::displayHasFocus()) return;
  m.state.lX += dx;
  m.state.lY += dy;
  if (dx != 0) buffer(DIMOFS_X, dx);
  if (dy != 0) buffer(DIMOFS_Y, dy);
}

void DiMouseButton(int button, bool down) {
  Mouse &m = g_mouse;
  if (!m.acquired || !g_hold.held || button < 1 || button > kMouseButtons) return;
  m.state.rgbButtons[button - 1] = down ? kButtonDown : 0;
  buffer(DWORD(DIMOFS_BUTTON0 + button - 1), down ? kButtonDown : 0);
}

void DiFocus(bool gained) {
  Mouse &m = g_mouse;
  if (gained || !m.acquired || !(m.level & DISCL_FOREGROUND)) return;
  m.acquired = false;
  m.lost = true;
  m.buffer.clear();
  updateHold();
}

void DiPointerKey() {
  if (!bk::displayHasFocus()) return;  // over the console the pointer stays free
  updateHold();  // a focus change since the last look comes first
  g_hold.turned = !g_hold.turned;
  updateHold();
  PostNote(g_hold.held ? "pointer held (Alt+G: let go)" : "pointer free (Alt+G: hold it)");
}

void DiHoldAllowed(bool allowed) {
  if (allowed != g_hold.allowed) g_hold.turned = false;
  g_hold.allowed = allowed;
  updateHold();
}

HANDLE CreateEvent(void *, int manualReset, int initialState, const char *) {
  return new (std::nothrow) EventObject{manualReset != 0, initialState != 0};
}

int SetEvent(HANDLE h) {
  if (!h) return 0;
  static_cast<EventObject *>(h)->signalled = true;
  return 1;
}

DWORD WaitForSingleObject(HANDLE h, DWORD) {
  auto *e = static_cast<EventObject *>(h);
  if (!e || !e->signalled) return WAIT_TIMEOUT;
  if (!e->manualReset) e->signalled = false;
  return WAIT_OBJECT_0;
}

int CloseHandle(HANDLE h) {
  if (!h) return 0;
  if (g_mouse.notify == h) g_mouse.notify = nullptr;  // never signal a closed event
  delete static_cast<EventObject *>(h);
  return 1;
}
