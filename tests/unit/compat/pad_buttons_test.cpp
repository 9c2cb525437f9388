// A game pad's fire buttons where the settings put them: the pad's
// buttons come as buttons 1 and 2 (and where they are), A and B no longer;
// a plain joystick's buttons as they are.
#include <gtest/gtest.h>

#include "backend/headless.h"
#include "compat/mmjoy.h"

namespace {

uint32_t buttonsRead(bool pad, unsigned down) {
  headless::JoyChange c{0, true, 32768, 32768, 32768, down};
  c.pad = pad;
  headless::config().joy = {c};
  JOYINFOEX info{};
  info.dwSize = sizeof info;
  info.dwFlags = JOY_RETURNBUTTONS;
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
  headless::config().joy.clear();
  return info.dwButtons;
}

TEST(PadButtons, TheFireButtonsWhereTheSettingsPutThem) {
  JoyUsePadButtons(2, 3);  // X fires, Y fires twin shots
  struct Case {
    bool pad;
    unsigned down;  // bit 0 A, 1 B, 2 X, 3 Y
    uint32_t read;
  } cases[] = {{true, 0x4, 0x5}, {true, 0x8, 0xA}, {true, 0xC, 0xF}, {true, 0x3, 0x0}, {false, 0x4, 0x4},
               {false, 0x3, 0x3}};
  for (const Case &c : cases) EXPECT_EQ(buttonsRead(c.pad, c.down), c.read) << c.pad << " " << c.down;
  JoyUsePadButtons(0, 1);
  EXPECT_EQ(buttonsRead(true, 0x3), 0x3u) << "A and B, as always";
}

}  // namespace
