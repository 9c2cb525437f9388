// Buffered relative mouse device, shaped like the input-device interface the
// mouse module was written against: an input object that creates the system
// mouse, a data format, a cooperative level, a notification event, a buffer
// size property, acquisition, and buffered reads of one event per axis and
// movement. The events come from the backend's relative mouse motion, handed
// over by the message layer while the program's windows are drained.
#pragma once
#include <cstdint>

#include "compat/win.h"

typedef int32_t HRESULT;
typedef uint32_t DWORD;
typedef void *HANDLE;

#define SUCCEEDED(hr) ((HRESULT)(hr) >= 0)
#define FAILED(hr) ((HRESULT)(hr) < 0)

#define DI_OK 0
#define DI_NOEFFECT 1             // already in the asked-for state
#define DI_BUFFEROVERFLOW 1       // events were dropped since the last read; still a success
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005)  // exclusive access needs the focus
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000C)
#define DIERR_INPUTLOST ((HRESULT)0x8007001E)         // access was taken away (focus lost)
#define DIERR_INVALIDPARAM ((HRESULT)0x80070057)
#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047E)  // asked for a newer interface
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154)     // no such device
#define DIERR_UNSUPPORTED ((HRESULT)0x80004001)
#define DIERR_ACQUIRED ((HRESULT)0x800700AA)         // not allowed while acquired
#define DIERR_NOTBUFFERED ((HRESULT)0x80040207)      // buffered read without a buffer size
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015)   // no input system to open

#define DIRECTINPUT_VERSION 0x0300

// Cooperative level flags.
#define DISCL_EXCLUSIVE 0x1
#define DISCL_NONEXCLUSIVE 0x2
#define DISCL_FOREGROUND 0x4
#define DISCL_BACKGROUND 0x8

// Offsets of the standard mouse format's objects, as reported in dwOfs.
#define DIMOFS_X 0
#define DIMOFS_Y 4
#define DIMOFS_Z 8
#define DIMOFS_BUTTON0 12

#define DIPH_DEVICE 0
#define DIPROP_BUFFERSIZE 1
#define DIBUFFERSIZE_MAX 1024  // the largest buffer the device keeps

struct GUID {
  uint32_t id;
};
extern const GUID GUID_SysMouse;

struct DIDATAFORMAT {
  DWORD dwSize, dwObjSize, dwFlags, dwDataSize, dwNumObjs;
};
extern const DIDATAFORMAT c_dfDIMouse;  // axes X, Y, Z and four buttons

struct DIPROPHEADER {
  DWORD dwSize, dwHeaderSize, dwObj, dwHow;
};
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};

// The immediate state of the mouse: the movement since the last look and
// the buttons, 0x80 while down.
struct DIMOUSESTATE {
  int32_t lX, lY, lZ;
  unsigned char rgbButtons[4];
};

struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;        // which axis or button (DIMOFS_*)
  DWORD dwData;       // the movement, a signed count stored in 32 bits
  DWORD dwTimeStamp;  // millisecond clock
  DWORD dwSequence;
};
static_assert(sizeof(DIPROPDWORD) == 20 && sizeof(DIPROPHEADER) == 16, "property record sizes");
static_assert(sizeof(DIDEVICEOBJECTDATA) == 16, "event record size");

// The system mouse. There is one; every CreateDevice hands out a reference.
struct DirectInputDevice {
  HRESULT SetDataFormat(const DIDATAFORMAT *format);
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags);
  HRESULT SetEventNotification(HANDLE event);
  HRESULT SetProperty(int property, const DIPROPHEADER *header);
  // Exclusive foreground access is granted only while one of the program's
  // windows has the focus. With it the pointer is held by the program, as
  // far as the hold rules below allow.
  HRESULT Acquire();
  HRESULT Unacquire();
  // The movement since the last call and the buttons (a DIMOUSESTATE).
  HRESULT GetDeviceState(DWORD cbData, void *data);
  // Takes up to *count events (each cbObjectData bytes) out of the buffer
  // and stores how many came in *count. Flags other than 0 are not known.
  HRESULT GetDeviceData(DWORD cbObjectData, DIDEVICEOBJECTDATA *data, DWORD *count, DWORD flags);
  unsigned Release();
};
typedef DirectInputDevice *LPDIRECTINPUTDEVICE;

struct DirectInput {
  HRESULT CreateDevice(const GUID &guid, LPDIRECTINPUTDEVICE *device, void *outer);
  unsigned Release();
};
typedef DirectInput *LPDIRECTINPUT;

// Opens the input system for interface `version`. Fails when the backend
// has no mouse to offer.
HRESULT DirectInputCreate(HINSTANCE inst, DWORD version, LPDIRECTINPUT *out, void *outer);

// Event objects: the device signals its notification event whenever it
// buffers an event. Waiting is by polling only (timeout 0).
#define WAIT_OBJECT_0 0
#define WAIT_TIMEOUT 258
HANDLE CreateEvent(void *security, int manualReset, int initialState, const char *name);
int SetEvent(HANDLE h);
// WAIT_OBJECT_0 if signalled (an auto-reset event is cleared), else WAIT_TIMEOUT.
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);
int CloseHandle(HANDLE h);

// Fed by the message layer while it drains the backend's events.
void DiMouseMotion(int dx, int dy);  // one buffered event per non-zero axis, while the display has the focus
void DiMouseButton(int button, bool down);  // 1 left, 2 right
void DiFocus(bool gained);           // losing the focus takes exclusive access away
void DiPointerKey();                 // Alt+G (system_keys.h): the user lets the pointer go or takes it

// The pointer hold. An exclusive device holds the pointer while it is
// acquired, the display window has the focus, and the program allows it
// (the game: keys on and not paused). Motion counts whenever the display
// has the focus, held or not (free, the pointer's moves over the display
// make it); the buttons count only while held. Alt+G turns the hold around
// while the display has the focus, until the next change of those rules. The program allows nothing until it
// says so; it may say so every frame (only a change counts).
void DiHoldAllowed(bool allowed);
