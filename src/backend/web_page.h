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

// The console pane: its heading; text at a cell; rows [top, bottom) moved
// by `lines` (negative: up, the rows leaving the top kept above them).
void webConsoleTitle(const char *title);
void webConsoleText(int column, int row, const char *text);
void webConsoleScroll(int top, int bottom, int lines);

// The canvas at width x height; a picture of bytes R, G, B, A; shown or
// hidden; the text layer over it.
void webDisplayOpen(int width, int height);
void webDisplayPut(const uint32_t *rgba, int width, int height);
void webDisplayShow(bool shown);
void webDisplayOverlay(const char *corner, const char *centre, const char *panel);

void webMessageBox(const char *caption, const char *text);

// Holds the pointer (at the next click or key, as the browser allows) or
// lets it go.
void webHoldPointer(bool on);

// Gives the browser its turn: until the display's next refresh (vsync),
// else until the browser has run what waits.
void webYield(bool vsync);
