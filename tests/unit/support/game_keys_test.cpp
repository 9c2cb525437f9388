// The game's keys and pad buttons moved in the settings file: every key by
// its setting, the names a key goes by, and a key left at two of the
// game's keys given back with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/keycodes.h"
#include "support/game_keys.h"
#include "support/settings.h"

namespace {

// Each game key moved once, to a key no other game key is at: each lands
// where its line puts it, and the rest stay.
TEST(GameKeys, EveryKeyMovesByItsSetting) {
  const KeyPlaces original = originalKeyPlaces();
  for (int i = 0; i < kGameKeys; i++) {
    const std::string line = std::string(gameKey(i).setting) + " = Keypad 5\n";
    std::vector<std::string> problems;
    const Settings s = parseSettings(line, "f", &problems);
    EXPECT_TRUE(problems.empty()) << line << problems[0];
    for (int j = 0; j < kGameKeys; j++)
      EXPECT_EQ(s.keys[size_t(j)], i == j ? VK_NUMPAD0 + 5 : original[size_t(j)]) << line << gameKey(j).setting;
  }
}

TEST(GameKeys, NamesAsSdlAndTheKeyHelpGiveThem) {
  struct Case {
    const char *name;
    int vk;
  } cases[] = {
      {"a", 'A'},           {"Z", 'Z'},           {"7", '7'},          {"Space", VK_SPACE},
      {"space", VK_SPACE},  {"Return", VK_RETURN}, {"Enter", VK_RETURN}, {"Left Shift", VK_SHIFT},
      {"right ctrl", VK_CONTROL}, {"Ctrl", VK_CONTROL}, {",", VK_OEM_COMMA}, {"comma", VK_OEM_COMMA},
      {"/", VK_OEM_2},      {";", VK_OEM_1},      {"Keypad 8", VK_NUMPAD0 + 8}, {"Keypad +", VK_ADD},
      {"F1", VK_F1},        {"f12", VK_F12},      {"F13", VK_F13},     {"F24", VK_F24},
      {"PageUp", VK_PRIOR}, {"Up", VK_UP},        {"Escape", VK_ESCAPE},
      // No key, or no game key: the system keys and the keys' switch.
      {"", -1},             {"aa", -1},           {"F0", -1},          {"F25", -1},
      {"F10", -1},          {"CapsLock", -1},     {"Left Alt", -1},    {"Left GUI", -1},
      {"Keypad 10", -1},    {"Keypad", -1},       {"F1x", -1},
  };
  for (const Case &c : cases) EXPECT_EQ(keyFromName(c.name), c.vk) << '"' << c.name << '"';
  // The key help's labels read back as the same key.
  for (int vk : {int('Q'), VK_F2, VK_SPACE, VK_RETURN, VK_SHIFT, VK_OEM_PERIOD, VK_NUMPAD0 + 3, VK_F13})
    EXPECT_EQ(keyFromName(keyLabel(vk)), vk) << keyLabel(vk);
}

// Lines that move keys onto each other: a swap keeps both; a key already
// another game key's gives the later line's key back to its own place and
// says so by that line, also when giving back meets another line's key;
// an unknown key or name is a line of its own.
TEST(GameKeys, AKeyAtTwoGameKeysIsGivenBackWithItsLine) {
  struct Case {
    const char *text;
    std::vector<std::string> problems;
    int forward, quit, attitude5;
  } cases[] = {
      {"key_forward = q\nkey_quit = a\n", {}, 'Q', 'A', 'W'},
      {"key_forward = w\n", {"f:1: key_forward = W: W is already key_attitude_5, line ignored"}, 'A', 'Q', 'W'},
      {"key_attitude_5 = s\nkey_forward = w\n", {}, 'W', 'Q', 'S'},
      {"key_quit = a\nkey_forward = w\n",
       {"f:1: key_quit = A: A is already key_forward, line ignored",
        "f:2: key_forward = W: W is already key_attitude_5, line ignored"},
       'A', 'Q', 'W'},
      {"key_forward = nothing\nkey_forwards = s\n",
       {"f:1: bad value \"nothing\" for key_forward (a key's name, as SDL or the key help names it; not Caps "
        "Lock, Alt, Super or F10), line ignored",
        "f:2: unknown name \"key_forwards\", line ignored"},
       'A', 'Q', 'W'},
      {"key_forward = CapsLock\n",
       {"f:1: bad value \"CapsLock\" for key_forward (a key's name, as SDL or the key help names it; not Caps "
        "Lock, Alt, Super or F10), line ignored"},
       'A', 'Q', 'W'},
  };
  for (const Case &c : cases) {
    std::vector<std::string> problems;
    const Settings s = parseSettings(c.text, "f", &problems);
    EXPECT_EQ(problems, c.problems) << c.text;
    EXPECT_EQ(s.keys[kKeyForward], c.forward) << c.text;
    EXPECT_EQ(s.keys[kKeyQuit], c.quit) << c.text;
    EXPECT_EQ(s.keys[kKeyAttitude5], c.attitude5) << c.text;
  }
}

TEST(GameKeys, PadButtonsByName) {
  std::vector<std::string> problems;
  Settings s = parseSettings("pad_fire = X\npad_twin = rightshoulder\n", "f", &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.padButtons[kPadFire], 2);
  EXPECT_EQ(s.padButtons[kPadTwin], 5);
  s = parseSettings("pad_fire = b\npad_twin = trigger\n", "f", &problems);
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "f:1: pad_fire = b: b is already pad_twin, line ignored",
                          "f:2: bad value \"trigger\" for pad_twin (a pad button's name: a, b, x, y, leftshoulder, "
                          "rightshoulder, back, start, leftstick, rightstick or guide), line ignored"}));
  EXPECT_EQ(s.padButtons, originalPadPlaces());
}

}  // namespace
