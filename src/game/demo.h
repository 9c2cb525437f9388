// Recorded demos: the frame loop's hooks that write down, frame by frame,
// everything the world depends on (the seed, the settings that change what
// it does, each frame's clock, the messages the game took, the mouse's and
// the joystick's reads) and a digest of the world after each frame, and
// that play such a recording back instead of the user's input, checking
// the world against the digests after every frame. The file's bytes are
// support/demo_file.*; the layout is in docs/demos.md.
#pragma once
#include <cstdint>
#include <string>

#include "compat/win.h"
#include "compat/mmjoy.h"
#include "support/config.h"

// The memory the program keeps a run's recording in: at 60 frames a
// second about an hour and a half of play.
constexpr size_t kDemoMemoryBound = size_t(64) << 20;

// What the command line asks for, set before WinMain.
struct DemoOptions {
  std::string record;     // write a recording here ("" for none)
  std::string play;       // play this recording ("" for none)
  bool timedemo = false;  // play as fast as the frames are drawn, then say how fast
  bool paced = false;     // play at the recorded clock's pace (the real window)
  // Keep the run's recording in memory from start-up, up to keepBytes,
  // for Alt+R to save (the real program); past them it ends with a console line.
  bool keep = false;
  size_t keepBytes = kDemoMemoryBound;
};
DemoOptions &DemoStartOptions();

// After the configuration is handed out, before the world is made: opens
// the recording (a file that cannot be written is one console line, and
// the run goes on unrecorded) or reads the playback, whose settings then
// replace the configuration's. A playback that cannot be read is one line
// on standard error naming the file and the byte, and exit code 2.
void DemoStart(const Config &config);
// The joystick count and the seed the run starts with: those given, or a
// playback's. The seed is the last start-up value: the header is written.
unsigned DemoJoysticks(unsigned found);
unsigned DemoSeed(unsigned seed);

bool DemoPlaying(void);

// A message the frame loop took: true when it is the playback's (the
// user's keys while playing: Q and F2 quit, P pauses the playback, O, U,
// F1 and Escape work the display; the rest do nothing). While recording,
// the key and focus messages are written down, and the system key Alt+R
// saves the recording kept in memory into a new file of the demo folder
// and goes on writing it there until Alt+R again or the end.
bool DemoTakesMessage(const MSG &msg);
// Before the frame's passes: true while the playback is paused or waits
// for its pace (the loop then skips the frame); otherwise it hands the
// game this frame's recorded messages.
bool DemoHeld(void);
// After FrameTimeStep: the recorded dt and GameTime replace the clock's,
// or are written down.
void DemoClock(void);
// The input devices' reads, at the game's wrappers: a playback replaces
// each with the recorded one; a recording writes each down.
bool DemoMouseMotion(float *dx, float *dy);   // true: *dx, *dy are the playback's
void DemoMouseMotionRead(float dx, float dy);
bool DemoMouseButtons(int *buttons);
void DemoMouseButtonsRead(int buttons);
bool DemoJoystick(int *result, JOYINFOEX *info);
void DemoJoystickRead(int result, const JOYINFOEX &info);
bool DemoJoystickCaps(bool *read, JOYCAPSA *caps);
void DemoJoystickCapsRead(bool read, const JOYCAPSA &caps);

// At the frame's end, after every pass: the frame with the world's digest
// is written, or the digest compared with the recorded one. A playback that
// drifts says at which frame and in what first and ends the program with
// exit code 1; one that has played its last frame says so and ends it (0).
void DemoFrameEnd(void);
// At shut-down: the end mark, or how far the playback got.
void DemoFinish(void);
