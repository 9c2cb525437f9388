// The mouse on the headless backend: buffered motion, the latest movement
// per axis, the overflowing buffer, focus lost and back, a missing mouse,
// and the pointer held only as the game and Alt+G allow, its buttons
// counting only then and its motion held or free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless.h"
#include "game/mymouse.h"
#include "../nothrow_refusal.h"
#include "game/winstuff.h"

namespace {

struct Mouse : ::testing::Test {
  headless::Config &cfg = headless::config();

  void SetUp() override {
    if (!mainhwnd) StartWindow(nullptr, SW_SHOWNORMAL);
    cfg.noMouse = false;
    deliver({bk::focusEvent(true)});
    MouseHoldAllowed(1);  // as the game does with the keys on and not paused
  }
  void TearDown() override {
    DITerm();
    MouseHoldAllowed(0);
    cfg.input.clear();
    cfg.noMouse = false;
  }
  // Hands the events to the next message drain and drains it, as the top
  // of a frame does.
  void deliver(const std::vector<bk::Event> &events) {
    for (const bk::Event &e : events) cfg.input.push_back({headless::frame() + 1, e});
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  static bk::Event motion(int dx, int dy) { return bk::motionEvent(dx, dy); }
  static bk::Event focus(bool gained) { return bk::focusEvent(gained); }
  static bk::Event button(int which, bool down) { return bk::buttonEvent(which, down); }
  // Alt+G as a hand presses it: Alt, G, G let go (Alt still held), Alt let go.
  static std::vector<bk::Event> pointerKey() {
    return {bk::keyEvent(true, VK_MENU, bk::kModAlt), bk::keyEvent(true, 'G', bk::kModAlt),
            bk::keyEvent(false, 'G', bk::kModAlt), bk::keyEvent(false, VK_MENU, 0)};
  }
  // The caller's side of a read: clear, read, look.
  void read() {
    GDx = GDy = 0;
    EXPECT_EQ(MouseRead(mainhwnd), 0);
  }
  std::string lastLine() {
    return headless::textCalls().empty() ? "" : headless::textCalls().back().text;
  }
};

TEST_F(Mouse, ReadLeavesTheLatestMovementOfEachAxis) {
  ASSERT_EQ(DIInit(mainhwnd), 1);
  deliver({motion(3, 0), motion(5, 0), motion(0, -2)});
  EXPECT_EQ(WaitForSingleObject(g_hevtMouse, 0), DWORD(WAIT_OBJECT_0));  // signalled, then reset
  EXPECT_EQ(WaitForSingleObject(g_hevtMouse, 0), DWORD(WAIT_TIMEOUT));
  read();
  EXPECT_EQ(GDx, 5);
  EXPECT_EQ(GDy, -2);
  // One read empties the buffer: the next finds nothing and keeps the zeros.
  read();
  EXPECT_EQ(GDx, 0);
  EXPECT_EQ(GDy, 0);
  // A diagonal motion is one event per axis.
  deliver({motion(-4, 7), motion(0, 1)});
  read();
  EXPECT_EQ(GDx, -4);
  EXPECT_EQ(GDy, 1);
}

TEST_F(Mouse, BufferKeepsTheLatestSixteenEvents) {
  ASSERT_EQ(DIInit(mainhwnd), 1);
  // The oldest of twenty events is a Y movement; it must be among the four dropped.
  std::vector<bk::Event> twenty = {motion(0, -7)};
  for (int i = 1; i <= 19; i++) twenty.push_back(motion(i, 0));
  deliver(twenty);
  read();
  EXPECT_EQ(GDx, 19);
  EXPECT_EQ(GDy, 0);

  // The device's view: sixteen events, X 4..19, and the overflow reported
  // once as a success.
  deliver(twenty);
  DIDEVICEOBJECTDATA data[32];
  DWORD n = 32;
  EXPECT_EQ(g_pMouse->GetDeviceData(sizeof data[0], data, &n, 0), DI_BUFFEROVERFLOW);
  ASSERT_EQ(n, 16u);
  for (DWORD i = 0; i < n; i++) {
    EXPECT_EQ(data[i].dwOfs, DWORD(DIMOFS_X));
    EXPECT_EQ(int32_t(data[i].dwData), int(i) + 4);
  }
  n = 32;
  EXPECT_EQ(g_pMouse->GetDeviceData(sizeof data[0], data, &n, 0), DI_OK);
  EXPECT_EQ(n, 0u);
}

TEST_F(Mouse, FocusLostMeansNoEffectAndFocusBackBringsItBack) {
  ASSERT_EQ(DIInit(mainhwnd), 1);
  EXPECT_TRUE(headless::mouseHeld());
  deliver({motion(4, 0)});
  read();
  EXPECT_EQ(GDx, 4);

  // Alt+Tab away: the pointer is let go and nothing the mouse does counts,
  // however often the program reads.
  deliver({motion(9, 9), focus(false), motion(6, -6)});
  EXPECT_FALSE(headless::mouseHeld());
  for (int frame = 0; frame < 3; frame++) {
    read();
    EXPECT_EQ(GDx, 0);
    EXPECT_EQ(GDy, 0);
    EXPECT_FALSE(headless::mouseHeld());
  }

  // Back: the next read takes the device again. Motion made while away is
  // not kept for later; motion from now on counts.
  deliver({focus(true)});
  read();
  EXPECT_EQ(GDx, 0);
  EXPECT_TRUE(headless::mouseHeld());
  deliver({motion(7, 0), motion(0, 3)});
  read();
  EXPECT_EQ(GDx, 7);
  EXPECT_EQ(GDy, 3);

  // And again: the device is not lost for good after a second switch.
  deliver({focus(false), focus(true), motion(-2, 0)});
  read();  // takes it back; the motion came while it was away
  deliver({motion(-3, 0)});
  read();
  EXPECT_EQ(GDx, -3);
}

TEST_F(Mouse, SetUpWithoutTheFocusTakesTheDeviceAtTheFirstReadWithIt) {
  deliver({focus(false)});
  ASSERT_EQ(DIInit(mainhwnd), 1);  // the final acquire fails, and is not looked at
  EXPECT_FALSE(headless::mouseHeld());
  deliver({motion(5, 0)});
  read();
  EXPECT_EQ(GDx, 0);
  deliver({focus(true)});
  read();
  deliver({motion(5, 0)});
  read();
  EXPECT_EQ(GDx, 5);
}

TEST_F(Mouse, WithoutAMouseSetUpSaysSoAndReadsDoNothing) {
  cfg.noMouse = true;
  EXPECT_EQ(DIInit(mainhwnd), 0);
  EXPECT_EQ(lastLine(), "DirectInputCreate");
  EXPECT_EQ(g_pdi, nullptr);
  EXPECT_EQ(g_pMouse, nullptr);
  deliver({motion(3, 4)});
  GDx = 1, GDy = 2;  // a read must not touch them
  EXPECT_EQ(MouseRead(mainhwnd), 0);
  EXPECT_EQ(GDx, 1);
  EXPECT_EQ(GDy, 2);
  size_t lines = headless::textCalls().size();
  DITerm();
  DITerm();
  EXPECT_EQ(headless::textCalls().size(), lines);
}

TEST_F(Mouse, TermLetsThePointerGoAndASecondSetUpWorks) {
  ASSERT_EQ(DIInit(mainhwnd), 1);
  DITerm();
  EXPECT_FALSE(headless::mouseHeld());
  EXPECT_EQ(g_pMouse, nullptr);
  EXPECT_EQ(g_hevtMouse, nullptr);
  ASSERT_EQ(DIInit(mainhwnd), 1);
  deliver({motion(0, 8)});
  read();
  EXPECT_EQ(GDy, 8);
}

// A set-up that fails part way after DITerm ended a good one: the device
// made is never taken, as after any failed set-up.
TEST_F(Mouse, ASetUpThatFailsAfterAGoodOneNeverTakesTheDevice) {
  ASSERT_EQ(DIInit(mainhwnd), 1);
  DITerm();
  nothrow_refusal::count = 0;
  nothrow_refusal::refuseAt = 1;  // the event object: the device is ready but for it
  EXPECT_EQ(DIInit(mainhwnd), 0);
  nothrow_refusal::refuseAt = 0;
  EXPECT_EQ(lastLine(), "CreateEvent");
  ASSERT_NE(g_pMouse, nullptr);
  deliver({motion(5, 0)});
  read();
  EXPECT_EQ(GDx, 0);
  EXPECT_FALSE(headless::mouseHeld());
}

// The pointer is held only while the game allows it (keys on, not paused);
// Alt+G turns that around until the game's word changes, so a pause lets
// it go, Alt+G takes it while paused, and resuming takes it as usual. The
// motion counts held or free, while the display has the focus (the
// original reads it whenever its window is in front); the buttons count
// only while held.
TEST_F(Mouse, HeldOnlyAsTheGameAndThePointerKeyAllow) {
  MouseHoldAllowed(0);  // before Caps Lock
  ASSERT_EQ(DIInit(mainhwnd), 1);
  struct Step {
    const char *what;
    int allowed;        // what the game says this frame
    bool pointerKey;    // Alt+G in this frame's messages
    bool held;          // then
  } steps[] = {
      {"before Caps Lock: free", 0, false, false},
      {"keys on: held", 1, false, true},
      {"said again: no change", 1, false, true},
      {"Alt+G: let go", 1, true, false},
      {"and it stays so", 1, false, false},
      {"Alt+G again: taken", 1, true, true},
      {"Alt+G once more: let go", 1, true, false},
      {"paused: free", 0, false, false},
      {"Alt+G while paused: taken", 0, true, true},
      {"resumed: held, as the game runs", 1, false, true},
      {"paused again: let go", 0, false, false},
  };
  for (const Step &st : steps) {
    MouseHoldAllowed(st.allowed);
    deliver(st.pointerKey ? pointerKey() : std::vector<bk::Event>{});
    deliver({motion(6, 0), button(1, true)});
    read();
    EXPECT_EQ(headless::mouseHeld(), st.held) << st.what;
    EXPECT_EQ(GDx, 6) << st.what;
    EXPECT_EQ(MouseButtons(), st.held ? 1 : 0) << st.what;
    deliver({button(1, false)});
  }
}

// The rules start afresh when the display's focus changes: after Alt+G
// let the pointer go, losing the focus and getting it back holds it again.
TEST_F(Mouse, AFocusChangeUndoesThePointerKey) {
  ASSERT_EQ(DIInit(mainhwnd), 1);
  deliver(pointerKey());
  read();
  EXPECT_FALSE(headless::mouseHeld());
  deliver({focus(false)});
  read();
  EXPECT_FALSE(headless::mouseHeld());
  deliver({focus(true)});
  read();  // takes the device again
  EXPECT_TRUE(headless::mouseHeld());
}

// The device's immediate state: the movement since the last look, so two
// looks in a row see it once; the buttons as they are.
TEST_F(Mouse, TheStateHasEachMovementOnce) {
  ASSERT_EQ(DIInit(mainhwnd), 1);
  deliver({motion(3, -4), motion(2, 0), button(2, true)});
  DIMOUSESTATE first, second;
  ASSERT_EQ(g_pMouse->GetDeviceState(sizeof first, &first), DI_OK);
  ASSERT_EQ(g_pMouse->GetDeviceState(sizeof second, &second), DI_OK);
  EXPECT_EQ(first.lX, 5);
  EXPECT_EQ(first.lY, -4);
  EXPECT_EQ(second.lX, 0);
  EXPECT_EQ(second.lY, 0);
  EXPECT_EQ(second.rgbButtons[1], 0x80);
  deliver({button(2, false)});
}

// The buttons while held: left bit 0, right bit 1, each down until its up;
// they never move the camera; letting the pointer go lets them go too.
TEST_F(Mouse, ButtonsWhileHeld) {
  ASSERT_EQ(DIInit(mainhwnd), 1);
  deliver({button(2, true)});
  read();
  EXPECT_EQ(MouseButtons(), 2);
  EXPECT_EQ(GDx, 0);
  EXPECT_EQ(GDy, 0);
  deliver({button(1, true)});
  EXPECT_EQ(MouseButtons(), 3);
  deliver({button(2, false)});
  EXPECT_EQ(MouseButtons(), 1);
  deliver(pointerKey());
  EXPECT_EQ(MouseButtons(), 0) << "let go: nothing held down";
  deliver(pointerKey());
  deliver({button(3, true)});
  EXPECT_EQ(MouseButtons(), 0) << "taken again; a third button is not read";
  DITerm();
  EXPECT_EQ(MouseButtons(), 0) << "no mouse";
}

// The device's own checks: each call with a wrong argument, or at the
// wrong time, fails with its code and changes nothing.
TEST_F(Mouse, DeviceRefusesWrongCalls) {
  LPDIRECTINPUT di = nullptr;
  EXPECT_EQ(DirectInputCreate(nullptr, 0x0500, &di, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(di, nullptr);
  ASSERT_EQ(DirectInputCreate(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
  LPDIRECTINPUTDEVICE dev = nullptr;
  EXPECT_EQ(di->CreateDevice(GUID{1}, &dev, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(dev, nullptr);
  ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &dev, nullptr), DI_OK);

  DIDATAFORMAT other = c_dfDIMouse;
  other.dwNumObjs = 3;
  EXPECT_EQ(dev->SetDataFormat(&other), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->Acquire(), DIERR_INVALIDPARAM);  // no format yet
  ASSERT_EQ(dev->SetDataFormat(&c_dfDIMouse), DI_OK);
  struct Level {
    HWND hwnd;
    DWORD flags;
    HRESULT want;
  } levels[] = {
      {nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
      {mainhwnd, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
      {mainhwnd, DISCL_EXCLUSIVE, DIERR_INVALIDPARAM},
      {mainhwnd, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
      {mainhwnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
  };
  for (const Level &l : levels)
    EXPECT_EQ(dev->SetCooperativeLevel(l.hwnd, l.flags), l.want) << l.flags;

  DIPROPDWORD p = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 16};
  DIPROPDWORD shortHeader = p, onOneAxis = p, tooBig = p;
  shortHeader.diph.dwHeaderSize = 12;
  onOneAxis.diph.dwObj = DIMOFS_Y;
  onOneAxis.diph.dwHow = 1;  // by offset: one axis, not the device
  tooBig.dwData = DIBUFFERSIZE_MAX + 1;
  for (DIPROPDWORD *bad : {&shortHeader, &onOneAxis, &tooBig})
    EXPECT_EQ(dev->SetProperty(DIPROP_BUFFERSIZE, &bad->diph), DIERR_INVALIDPARAM);

  // Without a buffer size nothing is buffered.
  ASSERT_EQ(dev->Acquire(), DI_OK);
  DIDEVICEOBJECTDATA od;
  DWORD n = 1;
  EXPECT_EQ(dev->GetDeviceData(sizeof od, &od, &n, 0), DIERR_NOTBUFFERED);
  EXPECT_EQ(dev->GetDeviceData(12, &od, &n, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DIERR_ACQUIRED);
  EXPECT_EQ(dev->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(dev->Unacquire(), DI_OK);
  EXPECT_FALSE(headless::mouseHeld());
  EXPECT_EQ(dev->GetDeviceData(sizeof od, &od, &n, 0), DIERR_NOTACQUIRED);
  DIMOUSESTATE state;
  EXPECT_EQ(dev->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
  EXPECT_EQ(dev->GetDeviceState(sizeof state - 1, &state), DIERR_INVALIDPARAM);
  EXPECT_EQ(dev->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
  dev->Release();
  di->Release();
}

}  // namespace
