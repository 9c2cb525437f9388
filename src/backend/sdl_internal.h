// What the SDL2 backend's files share: the two windows, the clock, and the
// few calls one concern makes on another (the console is flushed before a
// message box). Private to the backend.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>

#include "support/pane_layout.h"
#include "support/window_place.h"

namespace bk::sdl {

// sdl_windows_kept.cpp: windows = one (useOneWindow): the console is a
// pane of the display's window, which opens with the console.
extern bool g_oneWindow;

// sdl.cpp: milliseconds since the process started (monotonic), the
// usable area of a screen, and the windows' icon.
uint32_t nowMs();
PlaceRect usableBounds(int displayIndex);
// The program's icon on a window: the one make install puts in place.
void setWindowIcon(SDL_Window *window);

// sdl_console_font.cpp: the console's font. The file SKYVEX_FONT names,
// else fontconfig's monospace font, DejaVu Sans Mono first; empty when
// there is none.
std::string consoleFontFile();
// Opens that font, or says why the console shows its built-in one.
void openConsoleFont();
// Black text on an opaque white background, the top of the line at y.
void drawConsoleText(SDL_Surface *s, int x, int y, const std::string &line);
// The console's TrueType font at another size, for text over the picture;
// null when the console has none. The caller closes it.
TTF_Font *openFont(int size);

// sdl_console.cpp: the console window.
extern SDL_Window *g_console;
// Where the console was last asked to be (a window manager puts its frame
// there).
extern PlaceRect g_consolePlace;
bool isConsole(Uint32 windowID);
void flushConsole();
void clearConsole();
// The console's kept lines drawn again on a white window, as they are
// scrolled (after a resize, and when shown).
void redrawConsole();
// The mouse wheel over the console: its lines scrolled back (notches > 0)
// or forth.
void consoleWheel(int notches);
// A line of the backend's own, on standard error after the program's name
// and as the console's newest line (consoleLineOf).
void consoleLine(const std::string &text);
// One window: the width the pane's lines need; the pane's pixels made
// again at the size the window's layout gives it now, its lines redrawn
// (a resize); and the pane's pixels, null before they are made.
int paneWidth();
void layOutConsolePane();
SDL_Surface *paneSurface();

// sdl_windows_kept.cpp: the windows' sizes and places kept between runs,
// in the file rememberWindows named. Read as the console opens (a file
// that cannot be used is a console line); each window's place as kept
// (a frame's top left and the window's size), fitted to its screen, when
// there is one; noteConsoleClosing notes the console's before it goes,
// keepWindows writes them all as the display closes (display: its
// windowed place).
void readKeptWindows();
bool keptConsole(PlaceRect *place);
bool keptDisplay(PlaceRect *place, bool *fullscreen);
bool keptOneWindow(PlaceRect *place, bool *fullscreen);
PlaceRect frameOf(SDL_Window *window);
void noteConsoleClosing();
void keepWindows(const PlaceRect &display, bool fullscreen);
// One window: its place written as the display closes.
void keepOneWindow(const PlaceRect &window, bool fullscreen);

// sdl_display.cpp: the display window.
extern SDL_Window *g_display;
// One window: made with the console (g_display, hidden), closed with it;
// its layout now (pane shown: as it is away from full screen); drawn now
// (the pane, the picture when shown, the text over it); the pane's pixels
// changed: drawn with the next picture, or at once when no pictures come.
bool openOneWindow(const char *title, const PlaceRect &place);
void closeOneWindow();
PaneLayout oneWindowLayout(bool paneShown);
void presentOneWindow();
void paneChanged();
// Where the free pointer at x, y of the display's window (as SDL reports
// it) is on the picture, in the picture's pixels; false when it is not
// over the picture's part (one window: over the pane).
bool pointerOnPicture(int x, int y, int *px, int *py);

// sdl_overlay.cpp: the text over the picture, drawn into the display
// window after a picture of pictureW x pictureH, letterboxed as it is
// into `area` (the window's pixels for it: all of them with two windows).
void drawOverlay(SDL_Renderer *renderer, const SDL_Rect &area, int pictureW, int pictureH);
void closeOverlay();

}  // namespace bk::sdl
