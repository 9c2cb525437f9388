// The game's keys and game pad buttons as the settings file moves them:
// each key the game reads, its setting's name and the key it is at unless
// moved; the names a key may be given by (SDL's key names, and the key
// help's); and the pad buttons by SDL's names. Keys are virtual-key codes
// (support/keycodes.h, constants only), so that the names read the same
// without SDL (the runner, the tests).
#pragma once
#include <array>
#include <string>

// Every key the game reads, in the order the key help lists them.
enum GameKeyId {
  kKeyQuit, kKeyQuit2, kKeyNext, kKeyPrevious, kKeyTakeOver, kKeyView, kKeyPause,
  kKeyStatistics, kKeyPatchMap, kKeyHide, kKeyShow, kKeyJoystick, kKeyHelp, kKeyCloseHelp,
  kKeyForward, kKeyBackward, kKeyNoseUp, kKeyNoseDown, kKeyTurnLeft, kKeyTurnRight,
  kKeyClimb, kKeySink, kKeySlideLeft, kKeySlideRight, kKeyRoll, kKeyRollBack,
  kKeyAttitude1, kKeyAttitude2, kKeyAttitude3, kKeyAttitude4, kKeyAttitude5,
  kKeyLargerSteps, kKeyFinerSteps, kKeyLargestSteps,
  kKeyViewShorter, kKeyViewLonger, kKeyViewApply, kKeyFire, kKeyTwin,
  kGameKeys
};

struct GameKey {
  const char *setting;  // the settings file's name: key_forward, ...
  int original;         // the key the game reads it at, and its default
};
const GameKey &gameKey(int id);

// Where each game key is: a virtual-key code for each GameKeyId.
using KeyPlaces = std::array<int, kGameKeys>;
KeyPlaces originalKeyPlaces();

// The virtual-key code a key's name gives (letter case aside): SDL's key
// names ("A", "Space", "Left Shift", "Keypad 8", ",", "F5"...) and the key
// help's ("Enter", "Ctrl", "comma"...). -1 for a name of no key, and for
// the keys that are no game keys: Caps Lock, Alt, Super and F10.
int keyFromName(const std::string &name);
// A key as the key help shows it ("A", "Space", "Enter", ","); "?" for a
// key without a name.
std::string keyLabel(int vk);

// The game pad's buttons as the backend numbers a known pad's buttons (bit
// n of its button word), by SDL's names: a, b, x, y, leftshoulder, ...
enum PadButtonId { kPadFire, kPadTwin, kPadButtons };
struct PadButton {
  const char *setting;  // pad_fire, pad_twin
  int original;         // the pad's button it is, unless moved
};
const PadButton &padButton(int id);
using PadPlaces = std::array<int, kPadButtons>;
PadPlaces originalPadPlaces();
// The button's number for its SDL name (letter case aside); -1 for none.
int padButtonFromName(const std::string &name);
std::string padButtonName(int button);
