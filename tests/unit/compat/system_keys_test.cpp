// The system keys on the headless backend: which key events reach the
// game as WM_SYSKEYDOWN / WM_SYSKEYUP, and Alt+Enter, Alt+S and Alt+M
// acting once a press, held or not, as the runner's scheduled keys and a
// hand's order of keys deliver them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/headless.h"
#include "game/winstuff.h"
#include "support/console_history.h"

namespace {

struct SystemKeys : ::testing::Test {
  headless::Config &cfg = headless::config();
  bool openedDisplay = false;

  void SetUp() override {
    if (!mainhwnd) StartWindow(nullptr, SW_SHOWNORMAL);
    if (!headless::displayIsOpen()) openedDisplay = bk::displayOpen(64, 48, false);
  }
  void TearDown() override {
    cfg.input.clear();
    cfg.keys.clear();
    cfg.captureDir.clear();
    if (openedDisplay) bk::displayClose(nullptr, 64, 48);
  }
  // The messages of the next message drain, with these events in it (not
  // dispatched: the game's keys stay as they are).
  std::vector<MSG> drain(const std::vector<bk::Event> &events = {}) {
    for (const bk::Event &e : events) cfg.input.push_back({headless::frame() + 1, e});
    std::vector<MSG> got;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) got.push_back(msg);
    return got;
  }
  // A key held over the next `frames` drains, as --hold schedules it; the
  // drains' messages, its release's included.
  std::vector<MSG> hold(int vk, unsigned mods, int frames) {
    const int first = headless::frame() + 1;
    cfg.keys.push_back({first, first + frames - 1, vk, mods});
    std::vector<MSG> got;
    for (int i = 0; i <= frames; i++)
      for (const MSG &m : drain()) got.push_back(m);
    cfg.keys.clear();
    return got;
  }
  static bool repeated(const MSG &m) { return (m.lParam >> 30) & 1; }
};

const unsigned kAlt = bk::kModAlt;

// Keys with Alt, Alt itself and F10 are system keys, down and up; every
// other key is the game's, a repeat keeping bit 30.
TEST_F(SystemKeys, AltWithAnyKeyAltItselfAndF10) {
  struct Case {
    bk::Event event;
    unsigned message;
  } cases[] = {
      {bk::keyEvent(true, 'K', kAlt), WM_SYSKEYDOWN},
      {bk::keyEvent(false, 'K', kAlt), WM_SYSKEYUP},
      {bk::keyEvent(true, VK_MENU, kAlt), WM_SYSKEYDOWN},
      {bk::keyEvent(false, VK_MENU, 0), WM_SYSKEYUP},
      {bk::keyEvent(true, VK_F10, 0), WM_SYSKEYDOWN},
      {bk::keyEvent(false, VK_F10, 0), WM_SYSKEYUP},
      {bk::keyEvent(true, 'K', 0), WM_KEYDOWN},
      {bk::keyEvent(true, 'K', 0, true), WM_KEYDOWN},
      {bk::keyEvent(false, 'K', 0), WM_KEYUP},
      {bk::keyEvent(true, VK_F1, 0), WM_KEYDOWN},
  };
  for (const Case &c : cases) {
    std::vector<MSG> got = drain({c.event});
    ASSERT_EQ(got.size(), 1u) << c.event.key;
    EXPECT_EQ(got[0].message, c.message) << c.event.key << " mods " << c.event.mods;
    EXPECT_EQ(got[0].wParam, WPARAM(c.event.key));
    EXPECT_EQ(repeated(got[0]), c.event.repeat || c.event.type == bk::EV_KEYUP) << c.event.key;
  }
}

// Alt+Enter held past the auto-repeat, as --hold gives it: Alt goes down
// first, the first Return is no repeat and the others are, Return comes
// up before Alt; every message is a system key's and the display goes to
// full screen once; the next Alt+Enter brings it back.
TEST_F(SystemKeys, HeldAltEnterTogglesOnce) {
  const bool before = headless::displayFullscreen();
  std::vector<MSG> got = hold(VK_RETURN, kAlt, 4);
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0].wParam, WPARAM(VK_MENU));
  EXPECT_EQ(got[1].wParam, WPARAM(VK_RETURN));
  EXPECT_FALSE(repeated(got[1])) << "the first key-down of a hold";
  for (int i = 2; i <= 4; i++) EXPECT_TRUE(repeated(got[i])) << i;
  EXPECT_EQ(got[5].message, unsigned(WM_SYSKEYUP));
  EXPECT_EQ(got[5].wParam, WPARAM(VK_RETURN));
  EXPECT_EQ(got[6].wParam, WPARAM(VK_MENU));
  for (const MSG &m : got) EXPECT_TRUE(m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP);
  EXPECT_NE(headless::displayFullscreen(), before);
  hold(VK_RETURN, kAlt, 1);
  EXPECT_EQ(headless::displayFullscreen(), before);
}

// Alt let go before Return: the Return's repeats and key-up, which come
// without Alt, still belong to Alt+Enter and are system keys (before Caps
// Lock a plain key-down would end the program); the Return after it is
// the game's again. A Return pressed first and Alt after it is no
// Alt+Enter.
TEST_F(SystemKeys, AReturnPressedWithAltStaysSystemUntilItsKeyUp) {
  const bool before = headless::displayFullscreen();
  std::vector<MSG> got = drain({bk::keyEvent(true, VK_MENU, kAlt), bk::keyEvent(true, VK_RETURN, kAlt),
                                bk::keyEvent(false, VK_MENU, 0), bk::keyEvent(true, VK_RETURN, 0, true),
                                bk::keyEvent(true, VK_RETURN, 0, true), bk::keyEvent(false, VK_RETURN, 0)});
  ASSERT_EQ(got.size(), 6u);
  for (const MSG &m : got) EXPECT_TRUE(m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) << m.wParam;
  EXPECT_NE(headless::displayFullscreen(), before);
  got = drain({bk::keyEvent(true, VK_RETURN, 0), bk::keyEvent(false, VK_RETURN, 0)});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, unsigned(WM_KEYDOWN));
  EXPECT_EQ(got[1].message, unsigned(WM_KEYUP));

  got = drain({bk::keyEvent(true, VK_RETURN, 0), bk::keyEvent(true, VK_MENU, kAlt),
               bk::keyEvent(true, VK_RETURN, kAlt, true), bk::keyEvent(false, VK_RETURN, kAlt),
               bk::keyEvent(false, VK_MENU, 0)});
  EXPECT_EQ(got[0].message, unsigned(WM_KEYDOWN));
  EXPECT_NE(headless::displayFullscreen(), before) << "a repeat with Alt is no Alt+Enter";
  hold(VK_RETURN, kAlt, 1);
}

// Alt+S held saves one screenshot, of the next picture presented, into
// the capture folder; S alone saves none.
TEST_F(SystemKeys, AltSSavesOneScreenshotOfTheNextPicture) {
  const std::string dir = ::testing::TempDir() + "system-keys-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  cfg.captureDir = dir;
  const uint32_t picture[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  const int before = headless::screenshots();
  hold('S', 0, 1);
  bk::displayPresent(picture, 2, 2, false);
  EXPECT_EQ(headless::screenshots(), before);
  const int first = headless::frame() + 1;
  cfg.keys.push_back({first, first + 3, 'S', kAlt});
  for (int i = 0; i <= 4; i++) {
    drain();
    bk::displayPresent(picture, 2, 2, false);
  }
  EXPECT_EQ(headless::screenshots(), before + 1);
  int files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    files += entry.path().filename().string().rfind("screenshot-", 0) == 0;
  EXPECT_EQ(files, 1);
  std::filesystem::remove_all(dir);
}

// Alt+M mutes and a second one brings the sound back; its repeats do
// nothing, and M alone (the largest steps' key) never mutes.
TEST_F(SystemKeys, AltMMutesAndMAloneNever) {
  char why[128];
  ASSERT_TRUE(bk::audioOpen(why, sizeof why));
  const bool before = headless::soundMuted();
  hold('M', 0, 3);
  EXPECT_EQ(headless::soundMuted(), before);
  hold('M', kAlt, 3);
  EXPECT_NE(headless::soundMuted(), before);
  hold('M', kAlt, 1);
  EXPECT_EQ(headless::soundMuted(), before);
  bk::audioClose();
}

// The platform's lines reach the console as WM_APP_NOTE messages in the
// order they were posted, among the other messages, each with its text
// while it is handled; a look without taking it shows the same text.
TEST_F(SystemKeys, NotesReachTheWindowInTheirOrder) {
  PostNote("first line");
  cfg.input.push_back({headless::frame() + 1, bk::keyEvent(true, 'K', 0)});
  PostNote("second line");
  std::vector<std::string> got;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, 0) && msg.message != WM_QUIT) {
    const std::string looked = msg.message == WM_APP_NOTE ? reinterpret_cast<const char *>(msg.lParam) : "";
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    if (msg.message != WM_APP_NOTE) {
      got.push_back("message " + std::to_string(msg.message));
      continue;
    }
    EXPECT_EQ(looked, reinterpret_cast<const char *>(msg.lParam));
    got.push_back(reinterpret_cast<const char *>(msg.lParam));
  }
  const std::vector<std::string> want = {"first line", "second line",
                                         "message " + std::to_string(WM_KEYDOWN)};
  EXPECT_EQ(got, want);
  EXPECT_EQ(consoleLineOf("sound on"), "Sound on");
}

}  // namespace
