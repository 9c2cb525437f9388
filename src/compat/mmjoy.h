// Joystick position and capability records and the three calls that fill
// them, over the backend's joysticks and game pads. Joystick n is the n-th
// device connected at the time of the call, so a device plugged in while
// the program runs is found by the next call.
#pragma once
#include <cstdint>

typedef uint32_t UINT;
typedef uint32_t MMRESULT;

#define JOYERR_NOERROR 0
#define MMSYSERR_NODRIVER 6     // no joystick support
#define MMSYSERR_INVALPARAM 11  // a record of the wrong size, or none
#define JOYERR_PARMS 165        // no such joystick number
#define JOYERR_UNPLUGGED 167    // nothing connected as that joystick

#define JOYSTICKID1 0
#define MAXJOYSTICKS 16  // joystick numbers the driver serves

// dwFlags of JOYINFOEX: which fields to fill.
#define JOY_RETURNX 0x01
#define JOY_RETURNY 0x02
#define JOY_RETURNZ 0x04
#define JOY_RETURNR 0x08
#define JOY_RETURNU 0x10
#define JOY_RETURNV 0x20
#define JOY_RETURNPOV 0x40
#define JOY_RETURNBUTTONS 0x80
#define JOY_RETURNALL 0xFF
#define JOY_POVCENTERED 0xFFFF

// wCaps of JOYCAPSA: which axes beyond X and Y the device has.
#define JOYCAPS_HASZ 0x01
#define JOYCAPS_HASR 0x02
#define JOYCAPS_HASU 0x04
#define JOYCAPS_HASV 0x08
#define JOYCAPS_HASPOV 0x10

struct JOYINFOEX {
  uint32_t dwSize;          // the caller sets it to the size of this record
  uint32_t dwFlags;         // JOY_RETURN* of the fields wanted
  uint32_t dwXpos, dwYpos, dwZpos, dwRpos, dwUpos, dwVpos;  // 0..65535
  uint32_t dwButtons;       // bit n: button n + 1 down
  uint32_t dwButtonNumber;  // how many buttons are down
  uint32_t dwPOV;           // hundredths of a degree, JOY_POVCENTERED when centred
  uint32_t dwReserved1, dwReserved2;
};

struct JOYCAPSA {
  uint16_t wMid, wPid;
  char szPname[32];
  uint32_t wXmin, wXmax, wYmin, wYmax, wZmin, wZmax;  // an axis the device lacks: 0..0
  uint32_t wNumButtons;
  uint32_t wPeriodMin, wPeriodMax;
  uint32_t wRmin, wRmax, wUmin, wUmax, wVmin, wVmax;
  uint32_t wCaps;
  uint32_t wMaxAxes, wNumAxes;
  uint32_t wMaxButtons;
  char szRegKey[32];
  char szOEMVxD[260];
};

static_assert(sizeof(JOYINFOEX) == 52, "position record size");
static_assert(sizeof(JOYCAPSA) == 404, "capability record size");

// Joystick numbers the driver serves (MAXJOYSTICKS), 0 without joystick support.
UINT joyGetNumDevs(void);
// Capabilities of joystick `id` into *caps, whose size is `size`.
MMRESULT joyGetDevCapsA(UINT id, JOYCAPSA *caps, UINT size);
// Position of joystick `id`: the fields info->dwFlags names; dwSize must be
// the record's size. On failure the record is left as it was.
// A game pad's buttons (one the backend knows the buttons of) come as
// JoyUsePadButtons puts them.
MMRESULT joyGetPosEx(UINT id, JOYINFOEX *info);

// Which of a game pad's buttons (numbered as the backend reports a known
// pad's: 0 A, 1 B, 2 X, ...) are buttons 1 and 2, the fire buttons; by
// default A and B. A pad's other buttons stay where they are; a plain
// joystick's buttons are left as they come.
void JoyUsePadButtons(int fire, int twin);
