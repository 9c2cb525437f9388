// The windows as the user left them, kept between runs in a small text
// file: where each window's frame was and the size of what it shows, and
// whether the display was at full screen. Written at a normal exit and
// read at start; a file that cannot be read is one line and the usual
// places.
#pragma once
#include <string>

#include "support/window_place.h"

struct WindowState {
  // x, y: the frame's top left on the desktop; w, h: the window's own
  // area inside the frame. has*: the file holds that window.
  // window: the one window of windows = one, console and picture in it.
  bool hasConsole = false, hasDisplay = false, hasWindow = false;
  PlaceRect console = {0, 0, 0, 0}, display = {0, 0, 0, 0}, window = {0, 0, 0, 0};
  bool fullscreen = false;  // the display (or the one window) at full screen (its place is when not)
};

// $XDG_STATE_HOME/skyvex/window, or ~/.local/state/skyvex/window when
// XDG_STATE_HOME is not set or not an absolute path; empty when HOME is
// not an absolute path either. Either may be null (not set).
std::string windowStatePath(const char *stateHome, const char *home);

// The file's text for s, and s from such a text. False, with *s as it
// was, for a text that is not one this program wrote or that is damaged.
std::string windowStateText(const WindowState &s);
bool parseWindowState(const std::string &text, WindowState *s);

// Reads the file at path into *s. False when there is none (problem left
// empty) or when it cannot be used (*problem: one line saying why, naming
// the file).
bool loadWindowState(const std::string &path, WindowState *s, std::string *problem);
// Writes s to the file at path, making its folders. False, with
// *problem saying why, when it cannot.
bool saveWindowState(const std::string &path, const WindowState &s, std::string *problem);

// A remembered window w x h at x, y, on a screen whose usable area is
// `screen`: as it was when it lies within the screen; else no larger than
// the screen leaves with room for the window manager's frame (as
// placeWindows keeps), and moved onto it as far as it needs.
PlaceRect fitRemembered(PlaceRect r, PlaceRect screen);
