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
    KeysSeen();  // nothing left waiting from another test
    std::memset(keys, 0, sizeof keys);
    UseKeys = 0;
    UseKeyPlaces(originalKeyPlaces());
    headless::config().echoConsole = false;
    headless::textCalls().clear();
  }
  void TearDown() override { UseKeyPlaces(originalKeyPlaces()); }
  // The console's lines since the test began.
  std::vector<std::string> lines() {
    std::vector<std::string> l;
    for (const headless::TextCall &t : headless::textCalls()) l.push_back(t.text);
    return l;
  }
};

TEST_F(Keyboard, AnyKeyBeforeCapsLockAsksToQuit) {
  keyDown('A');
  EXPECT_EQ(keys['Q'], 1);
  EXPECT_EQ(keys['A'], 0);
  KeysSeen();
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
  KeysSeen();  // a frame
  keyUp('A');
  EXPECT_EQ(keys['A'], 0);
  keyDown(VK_CAPITAL);
  EXPECT_EQ(UseKeys, 0);
  EXPECT_EQ(keys[VK_CAPITAL], 0);
  keyDown('B');
  EXPECT_EQ(keys['Q'], 1);
  EXPECT_EQ(lines(), (std::vector<std::string>{"Keys on", "Keys off: any key quits"}));
}

// A press let go before a frame has looked stays down for that frame, and
// each further press of the key in the same while comes in a frame of its
// own; a key held over frames goes up with its key-up, as it always did.
TEST_F(Keyboard, EveryTapCountsInAFrameOfItsOwn) {
  UseKeys = 1;
  for (int i = 0; i < 3; i++) {
    keyDown('N');
    keyUp('N');
  }
  std::vector<int> seen;
  for (int frame = 0; frame < 5; frame++) {
    seen.push_back(keys['N']);
    keys['N'] = 0;  // the game takes the press, as N does
    KeysSeen();
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 0, 0}));

  keyDown(VK_UP);
  KeysSeen();
  keyDown(VK_UP, true);
  keyUp(VK_UP);
  EXPECT_EQ(keys[VK_UP], 0) << "a held key goes up at once, after an auto-repeat too";
}

// The game reads its keys at their own letters wherever the settings put
// them: a moved key's own place does nothing, unless another key is moved
// there (a swap).
TEST_F(Keyboard, MovedKeysReachTheGameAtTheirOwnLetters) {
  UseKeys = 1;
  KeyPlaces places = originalKeyPlaces();
  places[kKeyForward] = 'Q';
  places[kKeyQuit] = 'A';
  places[kKeyFire] = 'K';
  UseKeyPlaces(places);
  struct Case {
    int pressed, reaches;
  } cases[] = {{'Q', 'A'}, {'A', 'Q'}, {'K', VK_SPACE}, {VK_SPACE, 0}, {'N', 'N'}};
  for (const Case &c : cases) {
    std::memset(keys, 0, sizeof keys);
    keyDown(c.pressed);
    for (int k = 1; k < 256; k++) EXPECT_EQ(keys[k], k == c.reaches) << c.pressed << " reaching " << k;
    KeysSeen();
    keyUp(c.pressed);
    EXPECT_EQ(keys[c.reaches], 0) << c.pressed;
  }
  EXPECT_EQ(KeyAt('Q'), 'A');
  EXPECT_EQ(KeyAt(VK_SPACE), 'K');
  EXPECT_EQ(KeyAt('N'), 'N');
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
