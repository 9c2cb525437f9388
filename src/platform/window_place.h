// Where the console window and the display window open on a screen. A
// desktop user expects to see both at once: side by side, console left,
// display right, the pair centred on the screen, without either covering
// the other. Where the screen is too narrow for both at full size, the
// console gives up width down to what its lines need, then the display
// window shrinks (the picture is scaled into it with its aspect kept).
// Only on a screen too narrow even for a half-size display does the
// display overlap the console, at its upper right, away from the bottom
// lines where the console writes.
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

// screen: the usable area of the screen. consoleW x consoleH: the size the
// console would like; minConsoleW: the width its lines need. displayW x
// displayH: the picture size the display window would like.
WindowPlaces placeWindows(PlaceRect screen, int consoleW, int consoleH, int minConsoleW, int displayW,
                          int displayH);
