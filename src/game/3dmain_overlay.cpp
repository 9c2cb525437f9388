// The text the frame loop puts over the picture: the key help, which F1
// shows and hides and Escape hides, and, as the settings file asks, the
// frame rate and "Paused". The picture itself never holds any of it.
#include <cstdio>

#include "game/3dmain.h"
#include "game/winstuff.h"
#include "support/settings.h"

int KeyHelp = 0;
// The defaults until UseConfig hands the configuration's values.
bool ShowFps = Settings().showFps, ShowPause = Settings().showPause;

// Every key the game knows, in a fixed-pitch font's columns.
static const char kKeyHelp[] =
    "Keys                              F1 or Escape closes this\n"
    "Caps Lock      keys on or off (before it, any key quits)\n"
    "Q, F2          quit\n"
    "N / B          camera to the next / previous object\n"
    "Y              take over the object the camera follows\n"
    "V              chase view / cockpit view\n"
    "P              pause / resume\n"
    "I, H (held)    statistics / patch map on the console\n"
    "O / U          hide / show the display\n"
    "J              joystick on / off\n"
    "\n"
    "Flying or driving what you took over\n"
    "A / Z          forward / backward\n"
    "Arrow keys     nose up and down, turn left and right\n"
    "Home / End     climb / sink\n"
    "X / C          slide left / right\n"
    "Insert/Delete  roll\n"
    "R T E F W      fixed attitudes\n"
    "Shift Ctrl M   larger / finer / largest steps\n"
    ", . /          view distance shorter / longer / apply\n"
    "Space / Enter  single shot / twin shot (or the mouse buttons)\n"
    "\n"
    "Alt+Enter  fullscreen        Alt+S  screenshot\n"
    "Alt+M      sound off / on    Alt+G  pointer free / held\n"
    "Alt+R      save a demo from start-up (again: it ends)";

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
  grSetOverlay(fps, ShowPause && paused ? "Paused" : nullptr, KeyHelp ? kKeyHelp : nullptr);
}
