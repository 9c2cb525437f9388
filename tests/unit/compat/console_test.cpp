// Command line, keyboard state and the scrolling console, on the headless
// backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/3dmain.h"
#include "backend/headless.h"
#include "game/winstuff.h"

namespace {

std::vector<std::string> split(const char *line) {
  int argc = -1;
  char **argv = commandLineToArgv(line, &argc);
  return std::vector<std::string>(argv, argv + argc);
}

TEST(CommandLine, Splitting) {
  using V = std::vector<std::string>;
  struct Case {
    const char *line;
    V want;
  } cases[] = {
      {nullptr, {"SkySaver"}},
      {"", {"SkySaver"}},
      {"     ", {"SkySaver"}},
      {"a  b ", {"SkySaver", "a", "b"}},
      {"\"two words\" x", {"SkySaver", "\"two", "words\"", "x"}},  // no quoting
      {"a\tb c", {"SkySaver", "a\tb", "c"}},                        // tabs are ordinary
  };
  for (const Case &c : cases) EXPECT_EQ(split(c.line), c.want) << (c.line ? c.line : "(null)");
}

TEST(CommandLine, ThirtyThreeWordsKeepTheRestInTheLast) {
  std::string line;
  for (int i = 1; i <= 33; i++) line += "w" + std::to_string(i) + (i < 33 ? " " : "");
  std::vector<std::string> args = split(line.c_str());
  ASSERT_EQ(args.size(), 32u);
  EXPECT_EQ(args[0], "SkySaver");
  EXPECT_EQ(args[30], "w30");
  EXPECT_EQ(args[31], "w31 w32 w33");
}

TEST(CommandLine, LongLineIsCutToTheBuffer) {
  std::string line(1022, 'x');
  line += " tail";  // starts beyond the cut
  std::vector<std::string> args = split(line.c_str());
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1].size(), 1022u);
  std::string spaced(1021, ' ');
  spaced += "abc";  // would start at 1021: only "a" fits before the cut
  args = split(spaced.c_str());
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1], "a");
  std::string late(1022, ' ');
  late += "z";  // would start at 1022: no argument
  EXPECT_EQ(split(late.c_str()).size(), 1u);
}

// A key-down message; an auto-repeated one has bit 30 (key was down) set.
void keyDown(int vk, bool repeat = false) {
  DemoWindowProc(mainhwnd, WM_KEYDOWN, WPARAM(vk), LPARAM(1) | (repeat ? LPARAM(1) << 30 : 0));
}
void keyUp(int vk) { DemoWindowProc(mainhwnd, WM_KEYUP, WPARAM(vk), LPARAM(3) << 30 | 1); }

struct Keyboard : ::testing::Test {
  void SetUp() override {
    std::memset(keys, 0, sizeof keys);
    UseKeys = 0;
  }
};

TEST_F(Keyboard, AnyKeyBeforeCapsLockAsksToQuit) {
  keyDown('A');
  EXPECT_EQ(keys['Q'], 1);
  EXPECT_EQ(keys['A'], 0);
  keyUp('A');  // key-up clears whatever UseKeys is
  keys['A'] = 1;
  keyUp('A');
  EXPECT_EQ(keys['A'], 0);
}

TEST_F(Keyboard, CapsLockTogglesAndNeverSetsItsOwnEntry) {
  keyDown(VK_CAPITAL);
  EXPECT_EQ(UseKeys, 1);
  keyDown('A');
  EXPECT_EQ(keys['A'], 1);
  EXPECT_EQ(keys['Q'], 0);
  keyUp('A');
  EXPECT_EQ(keys['A'], 0);
  keyDown(VK_CAPITAL);
  EXPECT_EQ(UseKeys, 0);
  EXPECT_EQ(keys[VK_CAPITAL], 0);
  keyDown('B');
  EXPECT_EQ(keys['Q'], 1);
}

TEST_F(Keyboard, EveryAutoRepeatedCapsLockTogglesToo) {
  keyDown(VK_CAPITAL);
  for (int expected : {0, 1, 0}) {
    keyDown(VK_CAPITAL, true);
    EXPECT_EQ(UseKeys, expected);
  }
  EXPECT_EQ(keys[VK_CAPITAL], 0);
  keyDown('A', true);  // a repeated key before Caps Lock quits like a fresh one
  EXPECT_EQ(keys['Q'], 1);
  EXPECT_EQ(keys['A'], 0);
}

TEST_F(Keyboard, SystemKeysAndOutOfRangeCodesNeverReachKeys) {
  UseKeys = 1;
  DemoWindowProc(mainhwnd, WM_SYSKEYDOWN, 'X', 1 | (1 << 29));
  DemoWindowProc(mainhwnd, WM_SYSKEYDOWN, VK_F10, 1);
  keyDown(300);
  for (int k = 0; k < 256; k++) EXPECT_EQ(keys[k], 0) << k;
}

// The console on the headless backend: lines are recorded with their
// position; the font is 8 x 16.
struct Console : ::testing::Test {
  static void SetUpTestSuite() {
    headless::config().echoConsole = false;
    headless::config().consoleWidth = 800;
    headless::config().consoleHeight = 640;
    if (!mainhwnd) StartWindow(nullptr, SW_SHOWNORMAL);
  }
  void SetUp() override {
    DemoWindowProc(mainhwnd, WM_SIZE, 0, MAKELPARAM(800, 640));
    headless::textCalls().clear();
    headless::scrollCalls().clear();
  }
};

TEST_F(Console, LinesGoAboveTheLastFullLineAndScrollUp) {
  ASSERT_EQ(cyChar, 16);
  ASSERT_EQ(cxChar, 8);
  Print("first");
  Print("second\nline");
  ASSERT_EQ(headless::textCalls().size(), 2u);
  for (const auto &t : headless::textCalls()) {
    EXPECT_EQ(t.y, 608);  // (640 / 16 - 2) * 16
    EXPECT_EQ(t.x, 16);
  }
  EXPECT_EQ(headless::textCalls()[1].text, "second\nline");  // one call, not split
  ASSERT_EQ(headless::scrollCalls().size(), 2u);
  const auto &s = headless::scrollCalls()[0];
  EXPECT_EQ(s.dy, -16);
  EXPECT_EQ(s.b, 640);
  EXPECT_EQ(s.r, 800);
}

TEST_F(Console, ResizeMovesTheDrawingLineFromTheNextPrint) {
  Print("before");
  DemoWindowProc(mainhwnd, WM_SIZE, 0, MAKELPARAM(800, 320));
  EXPECT_EQ(rect.bottom, 320);
  Print("after");
  DemoWindowProc(mainhwnd, WM_SIZE, 0, MAKELPARAM(800, 333));  // not a whole number of lines
  Print("odd");
  ASSERT_EQ(headless::textCalls().size(), 3u);
  EXPECT_EQ(headless::textCalls()[0].y, 608);
  EXPECT_EQ(headless::textCalls()[1].y, 288);
  EXPECT_EQ(headless::textCalls()[2].y, 288);  // 333 / 16 = 20 full lines
}

}  // namespace
