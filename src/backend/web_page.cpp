// The calls into the page (web_page.js sets up Module.page).
#include "backend/web_page.h"

#include <emscripten.h>

EM_JS(int, webRunSettingJs, (const char *name, unsigned *value), {
  const v = Module.page.runSetting(UTF8ToString(name));
  if (v === undefined) return 0;
  HEAPU32[value >> 2] = v;
  return 1;
});
bool webRunSetting(const char *name, unsigned *value) { return webRunSettingJs(name, value) != 0; }

EM_JS(int, webPageFocusedJs, (), { return document.hasFocus() ? 1 : 0; });
bool webPageFocused() { return webPageFocusedJs() != 0; }

EM_JS(void, webKeySeenJs, (int frame, int down, int key), { Module.page.keysSeen.push([frame, down != 0, key]); });
void webKeySeen(int frame, bool down, int key) { webKeySeenJs(frame, down ? 1 : 0, key); }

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
EM_JS(void, webDisplayCrosshairJs, (int shown), { Module.page.crosshair(shown != 0); });
void webDisplayCrosshair(bool shown) { webDisplayCrosshairJs(shown ? 1 : 0); }

EM_JS(void, webDisplayToggleFullscreenJs, (), { Module.page.toggleFullscreen(); });
void webDisplayToggleFullscreen() { webDisplayToggleFullscreenJs(); }
EM_JS(void, webDownloadJs, (const char *path, const char *name), {
  Module.page.download(UTF8ToString(path), UTF8ToString(name));
});
void webDownload(const char *path, const char *name) { webDownloadJs(path, name); }

EM_JS(void, webMessageBoxJs, (const char *caption, const char *text), {
  Module.page.messageBox(UTF8ToString(caption), UTF8ToString(text));
});
void webMessageBox(const char *caption, const char *text) { webMessageBoxJs(caption, text); }

EM_JS(void, webHoldPointerJs, (int on), { Module.page.holdPointer(on != 0); });
void webHoldPointer(bool on) { webHoldPointerJs(on ? 1 : 0); }

EM_JS(int, webAudioOpenJs, (int rate), { return Module.page.audioOpen(rate) ? 1 : 0; });
bool webAudioOpen(int rate) { return webAudioOpenJs(rate) != 0; }
EM_JS(void, webAudioWriteJs, (const int16_t *samples, int frames, int first), {
  Module.page.audioWrite(HEAP16.slice(samples >> 1, (samples >> 1) + 2 * frames), first != 0);
});
void webAudioWrite(const int16_t *samples, int frames, bool first) { webAudioWriteJs(samples, frames, first ? 1 : 0); }
EM_JS(void, webAudioMuteJs, (int muted), { Module.page.audioMute(muted != 0); });
void webAudioMute(bool muted) { webAudioMuteJs(muted ? 1 : 0); }
EM_JS(void, webAudioCloseJs, (), { Module.page.audioClose(); });
void webAudioClose() { webAudioCloseJs(); }

// The fields as WebPad lays them out: standard, numAxes, axis[8],
// numButtons, buttons, then the name.
EM_JS(int, webPadReadJs, (int index, int *fields, char *name, int nameSize), {
  const pad = Module.page.pad(index);
  if (!pad) return 0;
  const at = fields >> 2;
  HEAP32[at] = pad.mapping === 'standard' ? 1 : 0;
  const axes = Math.min(pad.axes.length, 8);
  HEAP32[at + 1] = axes;
  for (let a = 0; a < axes; a++)
    HEAP32[at + 2 + a] = Math.max(-32768, Math.min(32767, Math.round(pad.axes[a] * 32767)));
  const buttons = Math.min(pad.buttons.length, 32);
  HEAP32[at + 10] = buttons;
  let bits = 0;
  for (let b = 0; b < buttons; b++)
    if (pad.buttons[b].pressed) bits |= 1 << b;
  HEAP32[at + 11] = bits;
  stringToUTF8(pad.id, name, nameSize);
  return 1;
});
bool webPadRead(int index, WebPad *pad) {
  static_assert(sizeof(WebPad) == 12 * 4 + 32, "the layout webPadReadJs writes");
  if (!webPadReadJs(index, reinterpret_cast<int *>(pad), pad->name, int(sizeof pad->name))) return false;
  return true;
}

EM_ASYNC_JS(void, webYieldJs, (int vsync), { await Module.page.yieldFrame(vsync != 0); });
void webYield(bool vsync) { webYieldJs(vsync ? 1 : 0); }
