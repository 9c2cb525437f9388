// The text the frame loop puts over the picture: until Caps Lock, how to
// play; the key help, which F1 shows and hides and Escape hides, with the
// keys where the settings put them; and, as the settings file asks, the
// frame rate, "Paused" and the cockpit view's crosshair. The picture
// itself never holds any of it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "game/3dmain.h"
#include "game/winstuff.h"
#include "support/settings.h"

int KeyHelp = 0;
// The defaults until UseConfig hands the configuration's values.
bool ShowFps = Settings().showFps, ShowPause = Settings().showPause;
bool Crosshair = Settings().crosshair;

// The key the game's key `original` is at, as the help names it.
static std::string at(int original) { return keyLabel(KeyAt(original)); }

// Every key the game knows, wherever the settings put them, in a
// fixed-pitch font's columns.
static std::string KeyHelpText(void) {
  const bool arrows = KeyAt(VK_UP) == VK_UP && KeyAt(VK_DOWN) == VK_DOWN && KeyAt(VK_LEFT) == VK_LEFT &&
                      KeyAt(VK_RIGHT) == VK_RIGHT;
  const struct {
    std::string keys;
    const char *what;
  } rows[] = {
      {at('Q') + ", " + at(VK_F2), "quit"},
      // (a text of more lines goes on under its column)
      {at('N') + " / " + at('B'), "camera to the next / previous object (by\n"
                                  "               itself after 60 s, then every 120 s, taking\n"
                                  "               back what you took over; camera_moves_on =\n"
                                  "               no: never)"},
      {at('Y'), "take over the object the camera follows"},
      {at('V'), "chase view / cockpit view"},
      {at('P'), "pause / resume"},
      {at('I') + ", " + at('H') + " (held)", "statistics / patch map on the console"},
      {at('O') + " / " + at('U'), "hide / show the display"},
      {at('J'), "joystick on / off"},
      {"", nullptr},
      {"", "Flying or driving what you took over"},
      {at('A') + " / " + at('Z'), "forward / backward"},
      {arrows ? "Arrow keys" : at(VK_UP) + " " + at(VK_DOWN) + " " + at(VK_LEFT) + " " + at(VK_RIGHT),
       "nose up and down, turn left and right"},
      {at(VK_HOME) + " / " + at(VK_END), "climb / sink"},
      {at('X') + " / " + at('C'), "slide left / right"},
      {at(VK_INSERT) + "/" + at(VK_DELETE), "roll"},
      {at('R') + " " + at('T') + " " + at('E') + " " + at('F') + " " + at('W'), "fixed attitudes"},
      {at(VK_SHIFT) + " " + at(VK_CONTROL) + " " + at('M'), "larger / finer / largest steps"},
      {at(VK_OEM_COMMA) + " " + at(VK_OEM_PERIOD) + " " + at(VK_OEM_2), "view distance shorter / longer / apply"},
      {at(VK_SPACE) + " / " + at(VK_RETURN), "single shot / twin shot (mouse buttons too)"},
  };
  // The title line as wide as the widest line below (with the keys where
  // they are by default).
  const int kWidth = 58;
  const std::string closes = at(VK_F1) + " or " + at(VK_ESCAPE) + " closes this";
  std::string text = "Keys" + std::string(size_t(std::max(2, kWidth - 4 - int(closes.size()))), ' ') + closes + "\n";
  text += "Caps Lock      keys on or off (before it, any key quits)\n";
  // The keys in a column 13 wide, then two blanks and what they do; keys
  // that need more room push their text to the right.
  const size_t kKeysColumn = 13;
  for (const auto &row : rows) {
    if (row.what && !row.keys.empty())
      text += row.keys + std::string(kKeysColumn - std::min(kKeysColumn, row.keys.size()), ' ') + "  ";
    text += std::string(row.what ? row.what : "") + "\n";
  }
  text += "\n"
          "Alt+Enter  fullscreen        Alt+S  screenshot\n"
          "Alt+M      sound off / on    Alt+G  pointer free / held";
  return text;
}

// Until Caps Lock, over the picture's middle.
static const char kGate[] = "Press Caps Lock to play. Any other key quits.";

void HelpKeys(void) {
  if (keys[VK_F1]) {
    keys[VK_F1] = 0;
    KeyHelp = !KeyHelp;
  }
  if (keys[VK_ESCAPE]) {
    keys[VK_ESCAPE] = 0;
    KeyHelp = 0;
  }
}

void ShowOverlay(void) {
  // The frame rate of the last whole second, as the statistics count it;
  // none before the first second has ended.
  char fps[32] = "";
  if (ShowFps && dt3 > 0) std::snprintf(fps, sizeof fps, "%d FPS", oldframeCount);
  grSetOverlay(fps, ShowPause && paused ? "Paused" : nullptr, UseKeys ? nullptr : kGate,
               KeyHelp ? KeyHelpText().c_str() : nullptr);
  grSetCrosshair(Crosshair && Camera.flag == kRoleCockpitCamera);
}
