// Where the console window and the display window open on a screen. A
// desktop user expects to see both at once: side by side, console left,
// display right, the pair centred on the screen, without either covering
// the other or leaving the screen. The display window is the picture's
// size where that fits, else the largest of the picture's aspect that
// does (the picture is scaled into it, letterboxed): first it keeps to
// the screen's height; where the screen is too narrow for both, the
// console gives up width down to what its lines need, then the display
// shrinks. Only on a screen too narrow even for a display of the smallest
// size does the display overlap the console, at its upper right, away
// from the bottom lines where the console writes.
#pragma once

struct PlaceRect {
  int x, y, w, h;
};

struct WindowPlaces {
  PlaceRect console, display;
};

// Gap between the two windows and to the screen's sides, room for the
// window manager's frames; and the room kept above both for title bars.
constexpr int kPlaceGap = 16;
constexpr int kPlaceTop = 32;
// The smallest display window beside the console: half the game's
// 640 x 480 screen across.
constexpr int kPlaceMinDisplayW = 320;

// screen: the usable area of the screen. consoleW x consoleH: the size the
// console would like; minConsoleW: the width its lines need. displayW x
// displayH: the picture's size; the display window is never larger.
WindowPlaces placeWindows(PlaceRect screen, int consoleW, int consoleH, int minConsoleW, int displayW,
                          int displayH);
