// Pilot controls on constructed entities: the keys and their combination
// rules, step sizes, the view distance, and the joystick stage against the
// headless stick.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/3dmain.h"
#include "backend/headless.h"
#include "game/myJoy.h"
#include "game/winstuff.h"

namespace {

struct Pilot : ::testing::Test {
  headless::Config &cfg = headless::config();
  entity_t e;

  void SetUp() override {
    std::memset(keys, 0, sizeof keys);
    dist = 8192;
    JoyActive = 0;
    JoyStats = JOYINFOEX{};
    JoyCaps = JOYCAPSA{};
    JoyBias = JoyBias_t{};
    JoyCapsRead = false;
    cfg.joySupport = true;
    cfg.joy.clear();
    e.setit(14, 2);
    e.setit(2, 1);
  }
  void TearDown() override { cfg.joy.clear(); }
  void hold(std::initializer_list<int> vks) {
    std::memset(keys, 0, sizeof keys);
    for (int vk : vks) keys[vk] = 1;
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) PilotControls(&e);
  }
  // Start-up with the headless stick at (x, y, z): the record size, the
  // capabilities of joystick 0 and the centres, as the program does it.
  void stick(int x, int y, int z, unsigned buttons = 0) {
    cfg.joy = {{0, true, x, y, z, buttons}};
    JoyActive = DIInitJoy(mainhwnd);
    JoyStats.dwSize = sizeof(JOYINFOEX);
    ASSERT_TRUE(JoyReadCaps(0));
  }
};

// One frame with the keys held, from a moving, turned entity.
TEST_F(Pilot, KeyTable) {
  struct Case {
    std::initializer_list<int> keys;
    float dx, dy, dz, dyaw, dpitch, droll, yaw, pitch, roll;
  } cases[] = {
      // From dx 100, yaw 1000, pitch 2000, roll 3000; everything else resets.
      {{}, 100, 0, 0, 0, 0, 0, 1000, 2000, 3000},
      {{'A'}, 100, 0, 512, 0, 0, 0, 1000, 2000, 3000},
      {{'Z'}, 100, 0, -512, 0, 0, 0, 1000, 2000, 3000},
      {{'A', 'Z'}, 100, 0, 0, 0, 0, 0, 1000, 2000, 3000},
      {{'X'}, 36, 0, 0, 0, 0, 0, 1000, 2000, 3000},
      {{'C'}, 164, 0, 0, 0, 0, 0, 1000, 2000, 3000},
      {{'X', 'C'}, 100, 0, 0, 0, 0, 0, 1000, 2000, 3000},
      {{VK_HOME}, 100, 64, 0, 0, 0, 0, 1000, 2000, 3000},
      {{VK_END}, 100, -64, 0, 0, 0, 0, 1000, 2000, 3000},
      {{VK_HOME, VK_END}, 100, 64, 0, 0, 0, 0, 1000, 2000, 3000},
      {{VK_INSERT}, 100, 0, 0, 0, 0, 512, 1000, 2000, 3000},
      {{VK_DELETE}, 100, 0, 0, 0, 0, -512, 1000, 2000, 3000},
      {{VK_INSERT, VK_DELETE}, 100, 0, 0, 0, 0, 512, 1000, 2000, 3000},
      {{VK_UP}, 100, 0, 0, 0, -512, 0, 1000, 2000, 3000},
      {{VK_DOWN}, 100, 0, 0, 0, 512, 0, 1000, 2000, 3000},
      {{VK_UP, VK_DOWN}, 100, 0, 0, 0, -512, 0, 1000, 2000, 3000},
      {{VK_LEFT}, 100, 0, 0, -512, 0, 0, 1000, 2000, 3000},
      {{VK_RIGHT}, 100, 0, 0, 512, 0, 0, 1000, 2000, 3000},
      {{VK_LEFT, VK_RIGHT}, 100, 0, 0, -512, 0, 0, 1000, 2000, 3000},
      // Step sizes: Shift 128, else Ctrl 16, else M 512, else 64.
      {{VK_SHIFT, 'A'}, 100, 0, 1024, 0, 0, 0, 1000, 2000, 3000},
      {{VK_CONTROL, 'A'}, 100, 0, 128, 0, 0, 0, 1000, 2000, 3000},
      {{'M', 'A'}, 100, 0, 4096, 0, 0, 0, 1000, 2000, 3000},
      {{VK_SHIFT, 'M', 'A'}, 100, 0, 1024, 0, 0, 0, 1000, 2000, 3000},
      {{VK_SHIFT, VK_CONTROL, 'A'}, 100, 0, 1024, 0, 0, 0, 1000, 2000, 3000},
      {{VK_CONTROL, 'M', VK_RIGHT, 'C'}, 116, 0, 0, 128, 0, 0, 1000, 2000, 3000},
      // Attitude keys, applied R, T, E, F, W: the last one held wins.
      {{'R'}, 100, 0, 0, 0, 0, 0, 0, 0, 8192},
      {{'T'}, 100, 0, 0, 0, 0, 0, 0, 8192, 0},
      {{'E'}, 100, 0, 0, 0, 0, 0, 8192, 0, 0},
      {{'F'}, 100, 0, 0, 0, 0, 0, 8192, 8192, 0},
      {{'W'}, 100, 0, 0, 0, 0, 0, 4096, 4096, 0},
      {{'W', 'R'}, 100, 0, 0, 0, 0, 0, 4096, 4096, 0},
      {{'T', 'R'}, 100, 0, 0, 0, 0, 0, 0, 8192, 0},
      {{'F', 'E'}, 100, 0, 0, 0, 0, 0, 8192, 8192, 0},
      {{'E', 'T', 'R'}, 100, 0, 0, 0, 0, 0, 8192, 0, 0},
  };
  for (const Case &c : cases) {
    e.dx = 100, e.dy = 50, e.dz = 300;
    e.dyaw = 7, e.dpitch = 8, e.droll = 9;
    e.ayaw = e.apitch = e.aroll = 5;
    e.yaw = 1000, e.pitch = 2000, e.roll = 3000;
    hold(c.keys);
    frames(1);
    std::string k;
    for (int vk : c.keys) k += std::to_string(vk) + " ";
    EXPECT_EQ(e.dx, c.dx) << k;
    EXPECT_EQ(e.dy, c.dy) << k;
    EXPECT_EQ(e.dz, c.dz) << k;
    EXPECT_EQ(e.dyaw, c.dyaw) << k;
    EXPECT_EQ(e.dpitch, c.dpitch) << k;
    EXPECT_EQ(e.droll, c.droll) << k;
    EXPECT_EQ(e.yaw, c.yaw) << k;
    EXPECT_EQ(e.pitch, c.pitch) << k;
    EXPECT_EQ(e.roll, c.roll) << k;
    EXPECT_EQ(e.ayaw + e.apitch + e.aroll, 0) << k;
  }
}

TEST_F(Pilot, SidewaysSpeedAndAFlyingCraftsClimbAccumulate) {
  hold({'C'});
  frames(10);
  EXPECT_EQ(e.dx, 640);
  hold({});
  frames(1);
  EXPECT_EQ(e.dx, 640);

  hold({VK_HOME});
  frames(3);
  EXPECT_EQ(e.dy, 64);  // a tank: from 0 every frame
  e.setit(14, 1);
  frames(3);
  EXPECT_EQ(e.dy, 64 + 3 * 64);  // a ship: one step more each frame
  hold({});
  frames(1);
  EXPECT_EQ(e.dy, 256);
}

TEST_F(Pilot, ViewDistanceKeys) {
  Camera.fov();
  float farEdge = FoVTri[1].z;
  hold({VK_OEM_COMMA, VK_OEM_2});
  frames(2);
  EXPECT_EQ(dist, 8192 - 256);
  EXPECT_EQ(FoVTri[1].z, farEdge);  // changed but not applied
  hold({VK_OEM_PERIOD});
  frames(3);
  EXPECT_EQ(dist, 8192 + 128);
  hold({VK_OEM_2});
  frames(1);
  EXPECT_EQ(FoVTri[1].z, float(8192 + 128));
  hold({VK_OEM_PERIOD, VK_OEM_COMMA});
  frames(1);
  EXPECT_EQ(dist, 8192);  // comma first
}

// The stick's distance from the centre, signed and divided in floating
// point: pitch by 16 (back lifts the nose), yaw by 8, and the throttle
// from its top by 16.
TEST_F(Pilot, JoystickAxes) {
  struct Case {
    int x, y, z;
    std::initializer_list<int> keys;
    float dyaw, dpitch, dz;
  } cases[] = {
      {32767, 32767, 65535, {}, 0, 0, 0},
      {65535, 32767, 65535, {}, 4096, 0, 0},
      {0, 32767, 65535, {}, -4095.875f, 0, 0},
      {32767, 65535, 65535, {}, 0, -2048, 0},
      {32767, 0, 65535, {}, 0, 2047.9375f, 0},
      {32767, 32767, 0, {}, 0, 0, 4095.9375f},
      {32767, 32767, 32768, {'A'}, 0, 0, 512 + 2047.9375f},
      {40767, 32767, 65535, {VK_RIGHT}, 1000 + 512, 0, 0},  // arrows add after the stick
  };
  for (const Case &c : cases) {
    stick(c.x, c.y, c.z);
    ASSERT_EQ(JoyBias.X, 32767);
    hold(c.keys);
    frames(1);
    EXPECT_EQ(e.dyaw, c.dyaw) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(e.dpitch, c.dpitch) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(e.dz, c.dz) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(JoyActive, MAXJOYSTICKS);
  }
}

// Where the buttons' shots start and how they fly, from a turned craft:
// button 1 one single shot from the craft itself; button 2 a pair 2 units
// to each side on x and z; both at once only the single shot.
TEST_F(Pilot, ButtonsFireFromTheCraft) {
  struct Shot {
    float x, z, dz;
    int rad;  // 7 a single shot, 3 a twin shot
  };
  struct Case {
    unsigned buttons;
    std::vector<Shot> shots;
  } cases[] = {
      {1, {{100, 200, 600, 7}}},
      {2, {{98, 198, 500, 3}, {102, 202, 500, 3}}},
      {3, {{100, 200, 600, 7}}},
  };
  GameTime = 10;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.buttons);
    Head = Tail = nullptr;
    e.x = 100, e.y = 50, e.z = 200, e.yaw = 3000, e.pitch = 500;
    e.MyShootTime = 0;
    stick(32767, 32767, 65535, c.buttons);  // centred, throttle closed: no speed
    hold({});
    frames(1);
    std::vector<entity_t *> made;
    for (entity_t *s = Head; s; s = s->next) made.push_back(s);
    ASSERT_EQ(made.size(), c.shots.size());
    for (size_t i = 0; i < made.size(); i++) {
      const entity_t &s = *made[i];
      const Shot &want = c.shots[i];
      EXPECT_EQ(s.x, want.x) << i;
      EXPECT_EQ(s.y, 50) << i;
      EXPECT_EQ(s.z, want.z) << i;
      EXPECT_EQ(s.dz, want.dz) << i;
      EXPECT_EQ(s.rad, want.rad) << i;
      EXPECT_EQ(s.yaw, 3000) << i;
      EXPECT_EQ(s.pitch, 500) << i;
      EXPECT_EQ(s.Owner, &e) << i;
    }
    while (Head) delete Head;
  }
}

TEST_F(Pilot, FailedReadSwitchesTheJoystickOffAndUsesTheRecordAsItStands) {
  stick(40767, 32767, 65535);
  frames(1);
  EXPECT_EQ(e.dyaw, 1000);
  cfg.joy.clear();  // unplugged
  frames(1);
  EXPECT_EQ(JoyActive, 0);
  EXPECT_EQ(e.dyaw, 1000);  // last frame's position, once more
  frames(1);
  EXPECT_EQ(e.dyaw, 0);  // off: no longer read
}

// A stick plugged in after start steers from its own ranges and centres,
// read at its first good read: with none at start, before any read or
// after a failed one and J; and after J when it replaced a game pad (no
// throttle) whose failed read had switched the joystick off.
TEST_F(Pilot, StickPluggedInAfterStartSteersFromItsOwnRanges) {
  enum Before { Nothing, NothingAndAFailedRead, AnUnpluggedPad };
  for (Before before : {Nothing, NothingAndAFailedRead, AnUnpluggedPad}) {
    SetUp();
    JoyActive = DIInitJoy(mainhwnd);
    JoyStats.dwSize = sizeof(JOYINFOEX);
    if (before == AnUnpluggedPad) {
      JoyCaps.wXmax = JoyCaps.wYmax = 65535;
      JoyFixBias();
      JoyCapsRead = true;
      JoyActive = 0;
    } else {
      EXPECT_FALSE(JoyReadCaps(0));
      if (before == NothingAndAFailedRead) frames(1);
    }
    cfg.joy = {{0, true, 32767, 32767, 65535, 0}};  // at its centre, throttle closed
    if (JoyActive == 0) {
      keys['J'] = 1;
      OptionKeys();
    }
    frames(1);
    EXPECT_EQ(e.dyaw, 0) << before;
    EXPECT_EQ(e.dpitch, 0) << before;
    EXPECT_EQ(e.dz, 0) << before;
    EXPECT_NE(JoyActive, 0) << before;
  }
}

// The capabilities are asked of the driver once, at the first good read,
// and kept: a later frame uses the record as it stands.
TEST_F(Pilot, CapabilitiesAreReadOnceAndKept) {
  JoyActive = DIInitJoy(mainhwnd);  // no stick at start: nothing read yet
  JoyStats.dwSize = sizeof(JOYINFOEX);
  cfg.joy = {{0, true, 32767, 32767, 65535, 0}};
  frames(1);
  EXPECT_EQ(JoyCaps.wZmax, 65535u);
  JoyCaps.wZmax += 1600;  // as if the driver had said so then
  frames(1);
  EXPECT_EQ(e.dz, 100);  // 1600 / 16 from the kept record
}

TEST(Joystick, CentresAreTheMiddleOfEachRange) {
  struct Case {
    uint32_t lo, hi;
    int centre;
  } cases[] = {
      {0, 65535, 32767}, {100, 201, 150}, {0, 0, 0}, {7, 7, 7},
      {0xFFFFFFF0u, 0x20, 8},  // the sum is a 32-bit unsigned number
  };
  for (const Case &c : cases) {
    JoyCaps = JOYCAPSA{};
    JoyCaps.wXmin = JoyCaps.wYmin = JoyCaps.wZmin = c.lo;
    JoyCaps.wRmin = JoyCaps.wUmin = JoyCaps.wVmin = c.lo;
    JoyCaps.wXmax = JoyCaps.wYmax = JoyCaps.wZmax = c.hi;
    JoyCaps.wRmax = JoyCaps.wUmax = JoyCaps.wVmax = c.hi;
    JoyFixBias();
    for (int b : {JoyBias.X, JoyBias.Y, JoyBias.Z, JoyBias.R, JoyBias.U, JoyBias.V})
      EXPECT_EQ(b, c.centre) << c.lo << ".." << c.hi;
  }
  // Each centre from its own axis.
  JoyCaps = JOYCAPSA{};
  JoyCaps.wXmax = 2, JoyCaps.wYmax = 4, JoyCaps.wZmax = 6;
  JoyCaps.wRmax = 8, JoyCaps.wUmax = 10, JoyCaps.wVmax = 12;
  JoyFixBias();
  JoyBias_t want = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(&JoyBias, &want, sizeof want), 0);
}

// A hat reads in hundredths of a degree, and JOY_POVCENTERED when centred
// or when the stick has none.
TEST(Joystick, TheHatReadsItsDirectionOrCentred) {
  headless::Config &cfg = headless::config();
  cfg.joySupport = true;
  const struct {
    bool hasPov;
    int pov;
    uint32_t read;
  } cases[] = {{true, -1, JOY_POVCENTERED}, {true, 0, 0}, {true, 9000, 9000},
               {true, 27000, 27000}, {false, -1, JOY_POVCENTERED}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pov);
    cfg.joy = {{0, true, 1, 2, 3, 0, c.hasPov, c.pov}};
    JOYCAPSA caps;
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ((caps.wCaps & JOYCAPS_HASPOV) != 0, c.hasPov);
    JoyStats = JOYINFOEX{};
    JoyStats.dwSize = sizeof(JOYINFOEX);
    ASSERT_EQ(JoyRead(nullptr, 0), JOYERR_NOERROR);
    EXPECT_EQ(JoyStats.dwPOV, c.read);
  }
  cfg.joy.clear();
}

TEST(Joystick, RecordsFromTheHeadlessStick) {
  headless::Config &cfg = headless::config();
  cfg.joySupport = true;
  cfg.joy = {{0, true, 1, 2, 3, 0x5}};
  JOYCAPSA caps;
  ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
  EXPECT_EQ(caps.wXmax, 65535u);
  EXPECT_EQ(caps.wZmax, 65535u);
  // Axes the stick lacks: range 0..0.
  EXPECT_EQ(caps.wRmax + caps.wUmax + caps.wVmax, 0u);
  EXPECT_EQ(caps.wNumAxes, 3u);
  EXPECT_EQ(caps.wNumButtons, 4u);
  EXPECT_EQ(joyGetDevCapsA(0, &caps, 400), MMSYSERR_INVALPARAM);

  JOYINFOEX info = {};
  info.dwSize = sizeof info;
  info.dwRpos = 99;
  JoyStats = JOYINFOEX{};
  EXPECT_EQ(JoyRead(nullptr, 0), int(MMSYSERR_INVALPARAM)) << "size not set";
  JoyStats.dwSize = sizeof(JOYINFOEX);
  ASSERT_EQ(JoyRead(nullptr, 0), JOYERR_NOERROR);
  EXPECT_EQ(JoyStats.dwFlags, uint32_t(JOY_RETURNALL));
  const JOYINFOEX &j = JoyStats;
  EXPECT_EQ((std::vector<uint32_t>{j.dwXpos, j.dwYpos, j.dwZpos, j.dwRpos, j.dwUpos, j.dwVpos}),
            (std::vector<uint32_t>{1, 2, 3, 0, 0, 0}));  // the stick lacks R, U and V
  EXPECT_EQ(JoyStats.dwButtons, 5u);
  EXPECT_EQ(JoyStats.dwButtonNumber, 2u);
  EXPECT_EQ(JoyStats.dwPOV, uint32_t(JOY_POVCENTERED));

  // Only the fields asked for are written.
  info.dwFlags = JOY_RETURNX;
  ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwXpos, 1u);
  EXPECT_EQ(info.dwRpos, 99u);

  struct Case {
    bool support;
    bool present;
    UINT id;
    MMRESULT want;
    int count;
  } cases[] = {
      {true, true, 0, JOYERR_NOERROR, MAXJOYSTICKS},
      {true, true, 1, JOYERR_UNPLUGGED, MAXJOYSTICKS},
      {true, true, MAXJOYSTICKS, JOYERR_PARMS, MAXJOYSTICKS},
      {true, false, 0, JOYERR_UNPLUGGED, MAXJOYSTICKS},
      {false, true, 0, MMSYSERR_NODRIVER, 0},
  };
  for (const Case &c : cases) {
    cfg.joySupport = c.support;
    cfg.joy = {{0, c.present, 1, 2, 3, 0}};
    EXPECT_EQ(DIInitJoy(nullptr), c.count);
    EXPECT_EQ(joyGetPosEx(c.id, &info), c.want) << c.support << c.present << c.id;
    EXPECT_EQ(joyGetDevCapsA(c.id, &caps, sizeof caps), c.want) << c.support << c.present << c.id;
  }
  cfg.joySupport = true;
  cfg.joy.clear();
}

}  // namespace
