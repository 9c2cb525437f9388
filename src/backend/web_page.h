// The page's side of the browser backend (web_page.cpp over web_page.js):
// the address's settings, the console pane, the canvas, the text over it,
// dialogs and the browser's turn in the frame loop. Private to the backend.
#pragma once
#include <cstdint>

// The console pane's client area as the game sees it: 80 columns of 30
// lines in the pane's fixed-pitch cells.
constexpr int kWebCellWidth = 8;
constexpr int kWebLineHeight = 16;
constexpr int kWebConsoleWidth = 80 * kWebCellWidth;
constexpr int kWebConsoleHeight = 30 * kWebLineHeight;

// A run setting from the page's address (seed, step_ms, frames), as a
// whole number the page has checked; false when the address has none or
// a bad one (the pane says which).
bool webRunSetting(const char *name, unsigned *value);
bool webPageFocused();
// Notes a key as the program gets it, with the frame whose messages carry
// it: the page's record of the keys (Module.page.keysSeen), so that a run
// can be played again by skyvex-run's --key and --hold.
void webKeySeen(int frame, bool down, int key);

// The console pane: its heading; text at a cell; rows [top, bottom) moved
// by `lines` (negative: up, the rows leaving the top kept above them).
void webConsoleTitle(const char *title);
void webConsoleText(int column, int row, const char *text);
void webConsoleScroll(int top, int bottom, int lines);

// The canvas at width x height; a picture of bytes R, G, B, A; shown or
// hidden; the text layer over it, and the crosshair in its middle.
void webDisplayOpen(int width, int height);
void webDisplayPut(const uint32_t *rgba, int width, int height);
void webDisplayShow(bool shown);
void webDisplayOverlay(const char *corner, const char *centre, const char *panel);
void webDisplayCrosshair(bool shown);

// The canvas at full screen, or back in the page, as far as the browser
// allows (it grants full screen only soon after a gesture).
void webDisplayToggleFullscreen();
// Offers the file at path (in the module's memory file system) as a
// download named `name`, then removes it.
void webDownload(const char *path, const char *name);

void webMessageBox(const char *caption, const char *text);

// Holds the pointer (at the next click or key, as the browser allows) or
// lets it go.
void webHoldPointer(bool on);

// Sound through Web Audio: 16-bit stereo frames at `rate`, played by an
// audio worklet from a ring of its own, heard from the first key or click
// on (browsers start sound only after a gesture). Open: false when the
// browser has no audio worklets. Write: frames in order, `first` marking
// a frame's stretch. Mute fades the output out (or in again).
bool webAudioOpen(int rate);
void webAudioWrite(const int16_t *samples, int frames, bool first);
void webAudioMute(bool muted);
void webAudioClose();

// Game pads through the Gamepad API. The index-th connected pad as it is
// now: false when there is none. Its axes as -32768..32767 (at most
// kWebPadAxes), its buttons pressed as bits (at most 32), whether the
// browser maps it to the standard layout, and its name.
constexpr int kWebPadAxes = 8;
struct WebPad {
  bool standard;
  int numAxes;
  int axis[kWebPadAxes];
  int numButtons;
  uint32_t buttons;
  char name[32];
};
bool webPadRead(int index, WebPad *pad);

// Gives the browser its turn: until the display's next refresh (vsync),
// else until the browser has run what waits.
void webYield(bool vsync);
