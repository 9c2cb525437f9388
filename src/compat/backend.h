// What the platform stand-ins need from a backend. Two backends implement
// it: the SDL2 one in sdl*.cpp (real windows, keyboard, display) and
// headless.cpp (memory only, driven by the runner and the tests). Each
// program links one.
#pragma once
#include <cstdint>

namespace bk {

enum EventType {
  EV_KEYDOWN,     // key, mods, repeat
  EV_KEYUP,       // key, mods
  EV_SIZE,        // width, height: the console's client area now
  EV_MOVE,        // x, y: where the console window moved
  EV_FOCUS,       // gained: the program (one of its windows) gained the keyboard focus, or lost it
  EV_CLOSE,       // the user closed a window
  EV_MOUSEMOTION, // dx, dy: the mouse's relative motion over the display window, in device counts
  EV_MOUSEBUTTON, // button, down
};

// The modifier keys held with a key, as bits of Event::mods. The window
// layer decides what they make of a key (keys with Alt are system keys).
constexpr unsigned kModAlt = 1;

// One event; only the fields its type names mean anything.
struct Event {
  EventType type = EV_CLOSE;
  int key = 0;          // a virtual-key code (keycodes.h)
  unsigned mods = 0;    // kMod* bits held when the key moved
  bool repeat = false;  // a key-down that is the key's auto-repeat
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool gained = false;
  int dx = 0, dy = 0;
  int button = 0;       // 1 the left button, 2 the right one
  bool down = false;    // the button went down (else up)
};

inline Event keyEvent(bool down, int key, unsigned mods, bool repeat = false) {
  Event e;
  e.type = down ? EV_KEYDOWN : EV_KEYUP;
  e.key = key;
  e.mods = mods;
  e.repeat = down && repeat;
  return e;
}
inline Event sizeEvent(int width, int height) {
  Event e;
  e.type = EV_SIZE;
  e.width = width;
  e.height = height;
  return e;
}
inline Event moveEvent(int x, int y) {
  Event e;
  e.type = EV_MOVE;
  e.x = x;
  e.y = y;
  return e;
}
inline Event focusEvent(bool gained) {
  Event e;
  e.type = EV_FOCUS;
  e.gained = gained;
  return e;
}
inline Event closeEvent() { return Event{}; }
inline Event motionEvent(int dx, int dy) {
  Event e;
  e.type = EV_MOUSEMOTION;
  e.dx = dx;
  e.dy = dy;
  return e;
}
inline Event buttonEvent(int button, bool down) {
  Event e;
  e.type = EV_MOUSEBUTTON;
  e.button = button;
  e.down = down;
  return e;
}

// Opens the windowing system. False when there is no display to open.
bool init();

// The console window: created hidden, white, with a fixed-pitch font.
bool consoleCreate(const char *title);
void consoleShow();
void consoleDestroy();
void consoleSize(int *w, int *h);
void consoleFontMetrics(int *cellWidth, int *height, int *ascent, int *externalLeading);
// Moves the pixels of the rectangle [l, r) x [t, b) by dy rows, clipped to it.
void consoleScroll(int l, int t, int r, int b, int dy);
// Black text on an opaque white background, top of the text cell at y.
// Each call is a new line, the newest (the console keeps the last few
// hundred, to draw them again and to scroll back to).
void consoleText(int x, int y, const char *text, int len);
// While the console has the keyboard focus: its lines scrolled back
// (pages > 0) or forth by that many pages, and true; else false.
bool consolePage(int pages);

// Before consoleCreate: the file the windows' sizes and places are read
// from as they open and written to when the display closes; empty: none.
void rememberWindows(const char *stateFile);
// Before consoleCreate: one, the console and the display in one window
// (the console as a pane beside the picture); else each in a window of
// its own. The calls below are the same either way.
void useOneWindow(bool one);

// Called once before draining events, at the top of each frame's message pump.
void pumpEvents();
bool pollEvent(Event *e);

// The display window that shows the rasteriser's picture; fullscreen:
// it opens at full screen, as displayToggleFullscreen puts it.
bool displayOpen(int width, int height, bool fullscreen);
// Full screen on, or back to the window it was (Alt+Enter).
void displayToggleFullscreen();
// Saves the picture the display shows from its next present on as a
// screenshot, with one line on standard error saying where, or why not
// (Alt+S).
void displayScreenshot();
// The size in pixels of the screen the display window opens on; false when
// not known.
bool displayNativeSize(int *width, int *height);
// pixels: 0x00RRGGBB, top row first. vsync: wait for the vertical retrace.
void displayPresent(const uint32_t *pixels, int width, int height, bool vsync);
// The buffer the display shows, for the next width x height picture to be
// drawn straight into (0x00RRGGBB, top row first, *pitch pixels from one
// row to the next; every pixel written), then shown by
// displayPresentBuffer. Null when the picture is to come through
// displayPresent: no window shown, a screenshot waiting for the picture,
// or no such buffer.
uint32_t *displayBuffer(int width, int height, int *pitch);
void displayPresentBuffer(bool vsync);
void displayShow(bool shown);
// Text over the picture, drawn into the display window after it and never
// into it (screenshots and captures hold the picture alone): corner, a
// line at the picture's top left; top, a line at its top in the middle
// across; centre, lines (split at '\n') in its middle; panel,
// lines in a box over them all. Null or empty: none. Kept until changed.
void displayOverlay(const char *corner, const char *top, const char *centre, const char *panel);
// A crosshair over the picture's middle, drawn as the text over it is.
// Kept until changed.
void displayCrosshair(bool shown);
// Closes it; `last` is the picture drawn since the last present.
void displayClose(const uint32_t *last, int width, int height);
// Whether a rasteriser board is present (the headless backend can deny it).
bool boardPresent();

// The mouse. Relative motion over the display window arrives as
// EV_MOUSEMOTION events, held pointer or not, the left and right buttons as
// EV_MOUSEBUTTON.
bool mouseOpen();   // false when there is no mouse to read
void mouseClose();
bool hasFocus();    // one of the program's windows has the keyboard focus
bool displayHasFocus();  // the display window has it
// Holds the pointer (hidden, kept in the display window, only relative
// motion reported) or lets it go. False when it cannot be held.
bool mouseHold(bool on);

// Joysticks and game pads, numbered in the order they were connected.
constexpr int kJoyAxes = 6;         // X, Y, Z, R, U, V
constexpr int kJoyMostButtons = 32; // the bits of JoyDevice::buttons
struct JoyDevice {
  char name[32];
  bool hasAxis[kJoyAxes];
  int axis[kJoyAxes];  // 0..65535, centre 32768; 0 for an axis the device lacks
  int numButtons;      // at most kJoyMostButtons
  uint32_t buttons;    // bit n: button n + 1 is down
  bool hasPov;
  int pov;             // hat: hundredths of a degree clockwise from forward, -1 centred
  bool pad;            // a game pad whose buttons come in the known order: A, B, X, Y, ...
};
// Opens joystick support on the first call (it stays open until exit);
// false when there is none at all.
bool joyOpen();
// The index-th connected device as it is now; false when there is none.
bool joyDevice(int index, JoyDevice *d);

// Sound output: 16-bit stereo frames (left, right interleaved) at
// kAudioRate. Opens it; false when there is none, with the reason in why.
constexpr int kAudioRate = 48000;
bool audioOpen(char *why, int whySize);
// Of a frame's stretch of `frames` frames, how many of the newest the
// output keeps (the rest need not be mixed): a real-time device plays
// only the end of a long one, a recording stops at its size limit.
int64_t audioKept(int64_t frames);
// The kept frames of a stretch, in order and in pieces; `first` marks a
// stretch's first piece.
void audioWrite(const int16_t *samples, int frames, bool first);
// Silences the output (muted) or lets it be heard again; what is written
// meanwhile is still taken. False when there is no output (Alt+M).
bool audioMute(bool muted);
void audioClose();

void messageBox(const char *caption, const char *text, unsigned style);
uint32_t clockMs();
// The seed to use instead of the clock, if one was given.
bool fixedSeed(unsigned *seed);

}  // namespace bk
