// The SDL backend's joysticks and game pads, read through the joystick
// records, with SDL's virtual devices standing in for plugged-in ones:
// the axis, button and hat mapping of a plain joystick and of a game pad,
// and devices plugged in and out while the program runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "compat/backend.h"
#include "compat/mmjoy.h"

namespace {

// Reads every field of joystick `id`.
MMRESULT readAll(UINT id, JOYINFOEX *info) {
  info->dwSize = sizeof *info;
  info->dwFlags = JOY_RETURNALL;
  return joyGetPosEx(id, info);
}
// X, Y, Z, R, U, V.
std::vector<uint32_t> axes(const JOYINFOEX &i) {
  return {i.dwXpos, i.dwYpos, i.dwZpos, i.dwRpos, i.dwUpos, i.dwVpos};
}

struct SdlJoystick : ::testing::Test {
  int index = -1;
  SDL_Joystick *handle = nullptr;  // the test's own handle, to move the virtual device

  void SetUp() override { ASSERT_TRUE(bk::joyOpen()) << SDL_GetError(); }
  void TearDown() override { unplug(); }
  void plug(const SDL_VirtualJoystickDesc &desc) {
    index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    handle = SDL_JoystickOpen(index);
    ASSERT_NE(handle, nullptr) << SDL_GetError();
  }
  void unplug() {
    if (handle) SDL_JoystickClose(handle);
    handle = nullptr;
    if (index >= 0) {
      for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
      SDL_JoystickUpdate();
    }
    index = -1;
  }
  static SDL_VirtualJoystickDesc desc(SDL_JoystickType type, int axes, int buttons, int hats) {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = Uint16(type);
    d.naxes = Uint16(axes);
    d.nbuttons = Uint16(buttons);
    d.nhats = Uint16(hats);
    d.name = "Test stick";
    return d;
  }
};

TEST_F(SdlJoystick, PlainJoystickGivesItsAxesButtonsAndHatInOrder) {
  plug(desc(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 3, 1));
  ASSERT_FALSE(SDL_IsGameController(index));
  SDL_JoystickSetVirtualAxis(handle, 0, -32768);
  SDL_JoystickSetVirtualAxis(handle, 1, 0);
  SDL_JoystickSetVirtualAxis(handle, 2, 32767);
  SDL_JoystickSetVirtualAxis(handle, 3, 100);
  SDL_JoystickSetVirtualButton(handle, 0, 1);
  SDL_JoystickSetVirtualButton(handle, 2, 1);
  SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_RIGHTUP);

  JOYCAPSA caps;
  ASSERT_EQ(joyGetDevCapsA(UINT(index), &caps, sizeof caps), JOYERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "Test stick");
  EXPECT_EQ(caps.wNumAxes, 4u);
  EXPECT_EQ(caps.wRmax, 65535u);
  EXPECT_EQ(caps.wUmax, 0u);  // a fifth axis it lacks
  EXPECT_EQ(caps.wNumButtons, 3u);
  EXPECT_TRUE(caps.wCaps & JOYCAPS_HASPOV);

  JOYINFOEX info = {};
  ASSERT_EQ(readAll(UINT(index), &info), JOYERR_NOERROR);
  EXPECT_EQ(axes(info), (std::vector<uint32_t>{0, 32768, 65535, 32868, 0, 0}));
  EXPECT_EQ(info.dwButtons, 0x5u);
  EXPECT_EQ(info.dwButtonNumber, 2u);
  EXPECT_EQ(info.dwPOV, 4500u);
}

TEST_F(SdlJoystick, GamePadSteersWithItsLeftStickAndHasNoThrottle) {
  SDL_VirtualJoystickDesc d = desc(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                   SDL_CONTROLLER_BUTTON_MAX, 0);
  plug(d);
  ASSERT_TRUE(SDL_IsGameController(index)) << "SDL maps its virtual game pads";
  // A virtual pad's axes and buttons are numbered as SDL's pad axes and buttons.
  SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  SDL_JoystickSetVirtualAxis(handle, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_B, 1);
  SDL_JoystickSetVirtualButton(handle, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);

  JOYCAPSA caps;
  ASSERT_EQ(joyGetDevCapsA(UINT(index), &caps, sizeof caps), JOYERR_NOERROR);
  EXPECT_EQ(caps.wXmax, 65535u);
  EXPECT_EQ(caps.wYmax, 65535u);
  EXPECT_EQ(caps.wZmin + caps.wZmax, 0u);  // no throttle
  EXPECT_EQ(caps.wCaps & JOYCAPS_HASZ, 0u);

  JOYINFOEX info = {};
  ASSERT_EQ(readAll(UINT(index), &info), JOYERR_NOERROR);
  // Left stick X and Y; no Z, a trigger is not the throttle; right stick
  // across as R; right stick down (centred here) as U.
  EXPECT_EQ(axes(info), (std::vector<uint32_t>{65535, 0, 0, 0, 32768, 0}));
  EXPECT_EQ(info.dwButtons, 0x2u);  // B is button 2
  EXPECT_EQ(info.dwPOV, 27000u);
}

TEST_F(SdlJoystick, DevicesPluggedInAndOutAreFoundByTheNextRead) {
  int before = SDL_NumJoysticks();
  UINT id = UINT(before);  // the next device connected gets this number
  JOYINFOEX info = {};
  EXPECT_EQ(readAll(id, &info), JOYERR_UNPLUGGED);

  plug(desc(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 2, 0));
  ASSERT_EQ(UINT(index), id);
  SDL_JoystickSetVirtualAxis(handle, 0, 32767);
  ASSERT_EQ(readAll(id, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwXpos, 65535u);

  unplug();
  info.dwXpos = 1234;
  EXPECT_EQ(readAll(id, &info), JOYERR_UNPLUGGED);
  EXPECT_EQ(info.dwXpos, 1234u);  // a failed read leaves the record alone

  // Plugged in again: a new device behind the same number.
  plug(desc(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 2, 0));
  SDL_JoystickSetVirtualAxis(handle, 0, -32768);
  ASSERT_EQ(readAll(id, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwXpos, 0u);
}

}  // namespace
