// Controls of the headless backend, for the runner and the tests: the
// clock, scheduled input, captures, and what the windows received.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compat/backend.h"

namespace headless {

// Frames count from 1: frame F is the F-th run of the loop, and an input
// scheduled at F arrives before frame F's messages; start-up is frame 0.

// A key held from frame `first` through `last`: a key-down before each of
// those frames' messages (auto-repeated after the first), and the key-up
// before frame last + 1's. With Alt (mods kModAlt) the Alt key goes down
// just before the first key-down and up just after the key-up, as a
// user's hand does it.
// A tap (tap set, last == first) is a key-down and its key-up both
// before frame `first`'s messages, a press let go within the frame.
struct ScheduledKey {
  int first, last;
  int vk;
  unsigned mods = 0;
  bool tap = false;
};

// A mouse or focus event queued before that frame's messages.
struct ScheduledEvent {
  int frame;
  bk::Event event;
};

// Joystick 0 from `frame` on, until the next change: the headless stick has
// axes X, Y and Z (0..65535), four buttons and, when asked for, a hat.
struct JoyChange {
  int frame;
  bool present;
  int x, y, z;
  unsigned buttons;  // bit n: button n + 1
  bool hasPov = false;  // a point-of-view hat, at pov: hundredths of a degree, -1 centred
  int pov = -1;
  bool pad = false;     // a game pad: its buttons A, B, X, Y as bits 0 to 3
};

struct Config {
  int frames = -1;          // end after this many frames (-1: never)
  int stepMs = 16;          // clock advance per frame
  bool realTime = false;    // use the real monotonic clock instead
  bool noBoard = false;     // no rasteriser board present
  bool hasSeed = false;
  unsigned seed = 0;
  // Write frame-NNNNNN.png here when not empty, and the screenshots
  // (screenshot-NNNNNN.png) instead of where the program puts them.
  std::string captureDir;
  int captureEvery = 1;     // the frames whose number this divides
  bool echoConsole = true;  // console lines to standard output
  int consoleWidth = 640, consoleHeight = 480;
  std::vector<ScheduledKey> keys;
  // The key the last frame of `frames` presses to quit, as the game's Q
  // key is placed.
  int quitKey = 'Q';
  int closeAt = -1;         // the user closes the window before this frame's messages
  // Any events, in order; an EV_FOCUS also sets the focus, the display's
  // as well as the program's.
  std::vector<ScheduledEvent> input;
  bool noMouse = false;     // there is no mouse to read
  bool noSound = false;     // there is no sound device to open
  bool joySupport = true;   // joystick support, with no joystick until `joy` says so
  std::vector<JoyChange> joy;  // the latest change whose frame has begun applies; frame 0 from start-up
  // Called at the top of every frame, before its messages: frame - 1
  // frames have run their passes.
  std::function<void(int frame)> onFrame;
  // Called when the display closes at shut-down, after the last frame's
  // passes and before the entities are deleted.
  std::function<void()> onDisplayClose;
};

Config &config();

// Frames begun so far: the frame under way (0 during start-up).
int frame();
// Display pictures presented so far, and whether the display is shown.
int presents();
// Captures that could not be written (each said so on standard error).
int failedCaptures();
bool displayShown();
bool displayIsOpen();
// The text over the picture as last set (never drawn: the headless
// display is its pictures alone).
struct Overlay {
  std::string corner, top, centre, panel;
};
const Overlay &overlay();
// Whether the display is at full screen (opened so, or put there since),
// and whether the last present asked to wait for the retrace.
bool displayFullscreen();
bool lastPresentVsync();

// Whether the program has the focus (from the start, until an EV_FOCUS
// says otherwise), and whether the mouse device holds the pointer.
bool focused();
bool mouseHeld();

// Records the sound output into a WAV file from now on (false when it
// cannot be created or is no regular file, *why, if given, saying why);
// finishRecording ends it, silent up to the clock's time since recording
// began wherever nothing was played (sound off).
bool recordSound(const std::string &path, std::string *why = nullptr);
bool finishRecording();
// Stereo frames handed to the sound output so far, recorded or not, and
// of the pieces they came in, those marked as a stretch's first.
uint64_t soundFramesOut();
uint64_t soundStretchesOut();
// Whether the sound output is muted: what it is handed then is recorded
// as silence.
bool soundMuted();
// Screenshots taken so far, each with its line on standard error saying
// where it went or why it could not be written.
int screenshots();

// An event delivered with the next message drain.
void pushEvent(const bk::Event &e);

struct TextCall {
  int x, y;
  std::string text;
};
std::vector<TextCall> &textCalls();
struct ScrollCall {
  int l, t, r, b, dy;
};
std::vector<ScrollCall> &scrollCalls();
struct BoxCall {
  std::string caption, text;
  unsigned style;
};
std::vector<BoxCall> &boxCalls();

// Font metrics the headless console reports.
constexpr int kCellWidth = 8;
constexpr int kLineHeight = 16;

}  // namespace headless
