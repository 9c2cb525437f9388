/*
 * Turns names of keys and pad buttons into codes and codes back into names, and holds the place
 * each game key and pad button has unless moved. It all rests on constant tables: two are indexed
 * by GameKeyId and PadButtonId, two are searched by name or code. Names go through keyFromName or
 * padButtonFromName, which answer -1 when nothing matches; keyLabel and padButtonName go the other
 * way and answer "?". The tables are never written to, so the calls need no order.
 */
#include "support/game_keys.h"

#include <strings.h>

#include "support/keycodes.h"

namespace {

// Indexed by GameKeyId, so the rows must stand in the enum's order. A row left out would still
// compile and leave the last one with a null setting name, which the settings rules hand to
// strcasecmp.
const GameKey kGameKeyTable[kGameKeys] = {
    {"key_quit", 'Q'},          {"key_quit2", VK_F2},          {"key_next", 'N'},
    {"key_previous", 'B'},      {"key_take_over", 'Y'},        {"key_view", 'V'},
    {"key_pause", 'P'},         {"key_statistics", 'I'},       {"key_patch_map", 'H'},
    {"key_hide", 'O'},          {"key_show", 'U'},             {"key_joystick", 'J'},
    {"key_help", VK_F1},        {"key_close_help", VK_ESCAPE}, {"key_forward", 'A'},
    {"key_backward", 'Z'},      {"key_nose_up", VK_UP},        {"key_nose_down", VK_DOWN},
    {"key_turn_left", VK_LEFT}, {"key_turn_right", VK_RIGHT},  {"key_climb", VK_HOME},
    {"key_sink", VK_END},       {"key_slide_left", 'X'},       {"key_slide_right", 'C'},
    {"key_roll", VK_INSERT},    {"key_roll_back", VK_DELETE},  {"key_attitude_1", 'R'},
    {"key_attitude_2", 'T'},    {"key_attitude_3", 'E'},       {"key_attitude_4", 'F'},
    {"key_attitude_5", 'W'},    {"key_larger_steps", VK_SHIFT}, {"key_finer_steps", VK_CONTROL},
    {"key_largest_steps", 'M'}, {"key_view_shorter", VK_OEM_COMMA}, {"key_view_longer", VK_OEM_PERIOD},
    {"key_view_apply", VK_OEM_2}, {"key_fire", VK_SPACE},      {"key_twin", VK_RETURN},
};

// Key names besides letters, digits and F1 to F24. A key's first name is
// its label in the key help.
struct KeyName {
  const char *name;
  int vk;
};
const KeyName kKeyNames[] = {
    {"Space", VK_SPACE},      {"Enter", VK_RETURN},       {"Return", VK_RETURN},
    {"Keypad Enter", VK_RETURN}, {"Shift", VK_SHIFT},     {"Left Shift", VK_SHIFT},
    {"Right Shift", VK_SHIFT}, {"Ctrl", VK_CONTROL},      {"Left Ctrl", VK_CONTROL},
    {"Right Ctrl", VK_CONTROL}, {"Escape", VK_ESCAPE},    {"Tab", VK_TAB},
    {"Backspace", VK_BACK},   {"Home", VK_HOME},          {"End", VK_END},
    {"Insert", VK_INSERT},    {"Delete", VK_DELETE},      {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},    {"Up", VK_UP},              {"Down", VK_DOWN},
    {"Left", VK_LEFT},        {"Right", VK_RIGHT},        {",", VK_OEM_COMMA},
    {"comma", VK_OEM_COMMA},  {".", VK_OEM_PERIOD},       {"period", VK_OEM_PERIOD},
    {"/", VK_OEM_2},          {"slash", VK_OEM_2},        {";", VK_OEM_1},
    {"=", VK_OEM_PLUS},       {"-", VK_OEM_MINUS},        {"`", VK_OEM_3},
    {"[", VK_OEM_4},          {"\\", VK_OEM_5},           {"]", VK_OEM_6},
    {"'", VK_OEM_7},          {"Keypad *", VK_MULTIPLY},  {"Keypad +", VK_ADD},
    {"Keypad -", VK_SUBTRACT}, {"Keypad .", VK_DECIMAL},  {"Keypad /", VK_DIVIDE},
    {"Pause", VK_PAUSE},      {"PrintScreen", VK_SNAPSHOT}, {"ScrollLock", VK_SCROLL},
    {"Numlock", VK_NUMLOCK},  {"Application", VK_APPS},
};

// The numbers are positions in kPadNames below: 0 is "a", 1 is "b".
const PadButton kPadTable[kPadButtons] = {{"pad_fire", 0}, {"pad_twin", 1}};
// A known pad's buttons in the backend's order.
const char *const kPadNames[] = {"a",    "b",     "x",         "y",          "leftshoulder", "rightshoulder",
                                 "back", "start", "leftstick", "rightstick", "guide"};

}  // namespace

// There is no range check: id must be from 0 to kGameKeys - 1.
const GameKey &gameKey(int id) { return kGameKeyTable[id]; }

KeyPlaces originalKeyPlaces() {
  KeyPlaces k;
  for (int i = 0; i < kGameKeys; i++) k[i] = kGameKeyTable[i].original;
  return k;
}

int keyFromName(const std::string &name) {
  const char *n = name.c_str();
  // A single character that is no letter or digit, such as ",", falls through to the table at the
  // end.
  if (name.size() == 1) {
    const char c = n[0];
    // A lower-case code must not get out: 'a' is 0x61, which is also the code of keypad 1.
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  if (name.size() >= 2 && name.size() <= 3 && (n[0] == 'F' || n[0] == 'f')) {
    int f = 0;
    // A character that is no digit drives f to -100 and later digits keep it negative, so "Fx1"
    // ends at -999 and is refused. "F5" gives 0x70 + 4, and "F13" gives VK_F13 itself.
    for (const char *p = n + 1; *p; p++) f = *p >= '0' && *p <= '9' ? f * 10 + (*p - '0') : -100;
    // F10 belongs to the system keys.
    if (f >= 1 && f <= 24 && f != 10) return f <= 12 ? VK_F1 + f - 1 : VK_F13 + f - 13;
    return -1;
  }
  static const char kKeypad[] = "Keypad ";
  // sizeof counts the closing zero, so it is 8, the length of "Keypad 8" with its digit. "Keypad
  // *" is as long but fails the digit test and is found in the table below.
  if (name.size() == sizeof kKeypad && strncasecmp(n, kKeypad, sizeof kKeypad - 1) == 0 &&
      n[sizeof kKeypad - 1] >= '0' && n[sizeof kKeypad - 1] <= '9')
    return VK_NUMPAD0 + (n[sizeof kKeypad - 1] - '0');
  for (const KeyName &k : kKeyNames)
    if (strcasecmp(n, k.name) == 0) return k.vk;
  return -1;
}

std::string keyLabel(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(vk));
  // F10 gets a label here although keyFromName refuses that name, so not every label reads back.
  if (vk >= VK_F1 && vk <= VK_F12) return "F" + std::to_string(vk - VK_F1 + 1);
  if (vk >= VK_F13 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F13 + 13);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return "Keypad " + std::to_string(vk - VK_NUMPAD0);
  for (const KeyName &k : kKeyNames)
    if (k.vk == vk) return k.name;
  return "?";
}

const PadButton &padButton(int id) { return kPadTable[id]; }

PadPlaces originalPadPlaces() {
  PadPlaces p;
  for (int i = 0; i < kPadButtons; i++) p[i] = kPadTable[i].original;
  return p;
}

int padButtonFromName(const std::string &name) {
  // The position found is the button's number, so a new name may not be put in between the others.
  for (int i = 0; i < int(sizeof kPadNames / sizeof kPadNames[0]); i++)
    if (strcasecmp(name.c_str(), kPadNames[i]) == 0) return i;
  return -1;
}

std::string padButtonName(int button) {
  const int count = int(sizeof kPadNames / sizeof kPadNames[0]);
  return button >= 0 && button < count ? kPadNames[button] : "?";
}
