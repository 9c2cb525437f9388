/*
 * Sorts key events into system keys and others, acting on Alt chords at their first press; two
 * flags carry the Alt+Enter and mute state between events.
 */
#include "compat/system_keys.h"

#include "compat/dinput.h"
#include "compat/win.h"
#include "support/keycodes.h"

namespace {

bool g_returnOfAltEnter = false;  // the Return that is down was pressed with Alt
bool g_muted = false;

void toggleMute() {
  // The flag flips only once the backend has accepted the change.
  if (!bk::audioMute(!g_muted)) {
    PostNote("there is no sound to mute");
    return;
  }
  g_muted = !g_muted;
  PostNote(g_muted ? "sound muted (Alt+M: on again)" : "sound on");
}

}  // namespace

bool SystemKey(const bk::Event &e) {
  const bool down = e.type == bk::EV_KEYDOWN;
  const bool alt = (e.mods & bk::kModAlt) != 0;
  const bool firstPress = down && alt && !e.repeat;
  bool ofAltEnter = false;
  if (e.key == VK_RETURN) {
    if (firstPress) {
      g_returnOfAltEnter = true;
      bk::displayToggleFullscreen();
    }
    // Read before the key-up clears it, so the release of a Return pressed with Alt still counts
    // as a system key.
    ofAltEnter = g_returnOfAltEnter;
    if (!down) g_returnOfAltEnter = false;
  }
  if (firstPress && e.key == 'S') bk::displayScreenshot();
  if (firstPress && e.key == 'M') toggleMute();
  if (firstPress && e.key == 'G') DiPointerKey();
  return alt || ofAltEnter || e.key == VK_F10 || e.key == VK_MENU || e.key == VK_LWIN || e.key == VK_RWIN;
}
