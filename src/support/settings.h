// The settings file: skyvex.conf in the user's configuration folder, lines
// of "name = value" with # comments. It is read once at start-up, by the
// configuration (config.h), and never written. Every value left out keeps
// the game's own default.
#pragma once
#include <string>
#include <vector>

#include "support/game_keys.h"

// The most threads that draw.
constexpr int kMaxThreads = 64;

struct Settings {
  // The picture's size as SKYVEX_RESOLUTION gives it: 0 x 0 for the
  // display's own size; -1 x -1 when the file does not say (640 x 480).
  int resolutionWidth = -1, resolutionHeight = -1;
  int threads = 0;            // drawing threads, 1 to kMaxThreads; 0 when the file does not say
  bool fullscreen = false;    // the display window starts at full screen
  bool vsync = true;          // each frame waits for the display's retrace
  float mouseXScale = 10;     // camera yaw steps per mouse count across
  float mouseYScale = 1;      // camera pitch steps per mouse count toward the user
  bool invertMouseY = false;  // the mouse toward the user looks up instead of down
  bool keyboardFire = true;   // Space, Enter and the mouse buttons fire while piloting
  bool sound = true;          // sound on
  int volume = 100;           // loudness of the sound, 0 to 100
  bool showFps = false;       // the frame rate over the picture
  bool showPause = false;     // "Paused" over the picture while paused
  bool cameraMovesOn = true;  // the camera moves on by itself after 60 s, then every 120 s
  bool crosshair = false;     // a crosshair over the picture in the cockpit view
  bool keysAtStart = false;   // the keys on from the start, as after Caps Lock
  bool rememberWindow = true; // the windows open where and as large as they were left
  bool oneWindow = false;     // windows = one: the console as a pane beside the picture, in one window
  // The key each of the game's keys is at (key_forward = S, ...), and the
  // pad button each fire button is (pad_fire = x, ...).
  KeyPlaces keys = originalKeyPlaces();
  PadPlaces padButtons = originalPadPlaces();
};

// $XDG_CONFIG_HOME/skyvex/skyvex.conf, or ~/.config/skyvex/skyvex.conf when
// XDG_CONFIG_HOME is not set or not an absolute path; empty when HOME is
// not an absolute path either. Either may be null (not set).
std::string settingsPath(const char *configHome, const char *home);

// The settings in the file at `path` over the defaults (a missing file, or
// an empty path, leaves the defaults). Adds one line to *problems for each
// problem, naming the file and the line: a line that cannot be read, an
// unknown name or a bad value is ignored and the rest used; a file that is
// not a regular file, cannot be opened or is far too large for a settings
// file is not read at all.
Settings loadSettings(const std::string &path, std::vector<std::string> *problems);

// The settings in `text` over the defaults, with the problems as
// loadSettings reports them for a file named `fileName`. A key (or pad
// button) that the file's lines leave at two of the game's keys is given
// back to the later line's key's own place, with that line reported, until
// no key serves two; so lines that swap two keys are both kept.
Settings parseSettings(const std::string &text, const std::string &fileName,
                       std::vector<std::string> *problems);

// Reads `value` into *s as the file's line "name = value" reads it (blanks
// around the value ignored, the name's letter case too). False, with *s
// unchanged, for an unknown name or a bad value.
bool readSetting(const std::string &name, const std::string &value, Settings *s);

// `text` without the blanks (spaces and tabs) around it, as the file's
// names and values are read.
std::string withoutBlanks(const std::string &text);

// A name or value as a problem line quotes it: in double quotes, each byte
// that is not printable ASCII as '?', cut after 40 bytes with "...".
std::string quotedInProblem(const std::string &text);

// Every name the file knows, as the manual page lists them (the keys' and
// pad buttons' too).
std::vector<std::string> settingNames();
