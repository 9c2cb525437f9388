// The calls into the page (web_page.js sets up Module.page).
#include "backend/web_page.h"

#include <emscripten.h>

// The test is against undefined, so a setting of 0 still counts as given; without one, *value
// stays untouched. HEAPU32 counts in 4-byte words, hence the shift: address 4096 is element 1024.
EM_JS(int, webRunSettingJs, (const char *name, unsigned *value), {
  const v = Module.page.runSetting(UTF8ToString(name));
  if (v === undefined) return 0;
  HEAPU32[value >> 2] = v;
  return 1;
});
bool webRunSetting(const char *name, unsigned *value) { return webRunSettingJs(name, value) != 0; }

EM_JS(int, webPageFocusedJs, (), { return document.hasFocus() ? 1 : 0; });
bool webPageFocused() { return webPageFocusedJs() != 0; }

EM_JS(void, webConsoleTitleJs, (const char *title), { Module.page.consoleTitle(UTF8ToString(title)); });
void webConsoleTitle(const char *title) { webConsoleTitleJs(title); }
EM_JS(void, webConsoleTextJs, (int column, int row, const char *text), {
  Module.page.consoleText(column, row, UTF8ToString(text));
});
void webConsoleText(int column, int row, const char *text) { webConsoleTextJs(column, row, text); }
EM_JS(void, webConsoleScrollJs, (int top, int bottom, int lines), { Module.page.consoleScroll(top, bottom, lines); });
void webConsoleScroll(int top, int bottom, int lines) { webConsoleScrollJs(top, bottom, lines); }

EM_JS(void, webDisplayOpenJs, (int width, int height), { Module.page.displayOpen(width, height); });
void webDisplayOpen(int width, int height) { webDisplayOpenJs(width, height); }
// The page gets a view of the module's memory, not a copy, so a picture it wants to keep must be
// copied before the caller reuses the buffer. HEAPU8 counts in bytes, four to a pixel: 640 x 480
// spans 1228800.
EM_JS(void, webDisplayPutJs, (const uint32_t *rgba, int width, int height), {
  Module.page.displayPut(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
void webDisplayPut(const uint32_t *rgba, int width, int height) { webDisplayPutJs(rgba, width, height); }
EM_JS(void, webDisplayShowJs, (int shown), { Module.page.displayShow(shown != 0); });
void webDisplayShow(bool shown) { webDisplayShowJs(shown ? 1 : 0); }
EM_JS(void, webDisplayOverlayJs, (const char *corner, const char *centre, const char *panel), {
  Module.page.overlay(UTF8ToString(corner), UTF8ToString(centre), UTF8ToString(panel));
});
void webDisplayOverlay(const char *corner, const char *centre, const char *panel) { webDisplayOverlayJs(corner, centre, panel); }

// Nothing is awaited here: control is back in C++ as soon as the page's function returns.
EM_JS(void, webMessageBoxJs, (const char *caption, const char *text), {
  Module.page.messageBox(UTF8ToString(caption), UTF8ToString(text));
});
void webMessageBox(const char *caption, const char *text) { webMessageBoxJs(caption, text); }

EM_JS(void, webHoldPointerJs, (int on), { Module.page.holdPointer(on != 0); });
void webHoldPointer(bool on) { webHoldPointerJs(on ? 1 : 0); }

// The C++ stack is suspended until the page's promise settles, so to the caller this is a plain
// blocking call. Browser callbacks run meanwhile: onKey, for one, can add to the event queue
// before webYield returns, so state they share may have changed by then.
EM_ASYNC_JS(void, webYieldJs, (int vsync), { await Module.page.yieldFrame(vsync != 0); });
void webYield(bool vsync) { webYieldJs(vsync ? 1 : 0); }
