// The settings file: skyvex.conf in the user's configuration folder, lines
// of "name = value" with # comments. It is read once at start-up and never
// written. Every value left out keeps the game's own default; the
// environment variables (SKYVEX_RESOLUTION, SKYVEX_THREADS) and the
// runner's options win over the file.
#pragma once
#include <string>
#include <vector>

struct Settings {
  // The picture's size as SKYVEX_RESOLUTION gives it: 0 x 0 for the
  // display's own size; -1 x -1 when the file does not say (640 x 480).
  int resolutionWidth = -1, resolutionHeight = -1;
  int threads = 0;            // drawing threads, 1 to 64; 0 when the file does not say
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
};

// The values in use: the defaults until loadSettings has read the file.
const Settings &settings();

// $XDG_CONFIG_HOME/skyvex/skyvex.conf, or ~/.config/skyvex/skyvex.conf when
// XDG_CONFIG_HOME is not set or not an absolute path; empty when HOME is
// not an absolute path either.
std::string settingsPath();

// Reads the file at settingsPath() into settings() (a missing file leaves
// the defaults). Returns one line for each problem, naming the file and
// the line: a line that cannot be read, an unknown name or a bad value is
// ignored and the rest used; a file that is not a regular file, cannot be
// opened or is far too large for a settings file is not read at all.
std::vector<std::string> loadSettings();

// The settings in `text` over the defaults, with the problems as
// loadSettings reports them for a file named `fileName`.
Settings parseSettings(const std::string &text, const std::string &fileName,
                       std::vector<std::string> *problems);

// Every name the file knows, as the manual page lists them.
std::vector<std::string> settingNames();
