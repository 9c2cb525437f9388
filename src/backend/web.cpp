// The browser backend: the page is the program's two windows. The display
// is the canvas #display, the console the text pane #console (web_page.js
// keeps its lines), keys, mouse and focus come through emscripten's HTML5
// API, game pads through the Gamepad API and the sound goes to a Web Audio
// worklet (both in web_page.js), and the frame loop gives the browser its
// turn once a frame (Asyncify: the loop stays the program's own).
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sched.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "backend/web_page.h"
#include "compat/backend.h"
#include "support/keycodes.h"
#include "support/screenshot.h"

namespace {

// The address's run settings, as skyvex-run's --seed, --step-ms and --frames.
struct RunSettings {
  bool hasSeed = false;
  unsigned seed = 0;
  int stepMs = -1;  // -1: the real clock
  int frames = -1;  // -1: no end
};
RunSettings g_run;

std::deque<bk::Event> g_events;
int g_frame = 0;  // frames begun: 0 during start-up
bool g_displayOpen = false;
bool g_presented = false, g_lastVsync = true;  // since the last pump
double g_startMs = 0;
bool g_focused = true;
bool g_mouseHeld = false;
std::vector<uint32_t> g_rgba;  // the picture as the canvas takes it
bool g_screenshotPending = false;  // Alt+S: saved at the next present

// The sound as the desktop's: half a second of room, so that of a long
// frame's stretch only its end is played.
constexpr int kRingFrames = bk::kAudioRate / 2;
bool g_audioOpen = false;

// A screenshot as the desktop names it, offered as a download: a page
// has no folder of its own to save it in.
void saveAsDownload(const uint32_t *pixels, int width, int height) {
  std::string path;
  if (!saveScreenshot("", std::time(nullptr), pixels, width, height, &path)) {
    std::fprintf(stderr, "skyvex: cannot save the screenshot: %s\n", path.c_str());
    return;
  }
  const std::string name = path.substr(path.rfind('/') + 1);
  webDownload(path.c_str(), name.c_str());
  std::fprintf(stderr, "skyvex: screenshot saved as the download %s\n", name.c_str());
}

// The code of every key that has no virtual-key code of its own: the
// game binds nothing to it, but before Caps Lock it quits as every key does.
const int kOtherKey = 0xFF;

// KeyboardEvent.code to virtual-key code: every key gets one.
int virtualKey(const char *code) {
  const size_t n = std::strlen(code);
  if (n == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z') return code[3];
  if (n == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9') return code[5];
  if (n == 7 && std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9')
    return VK_NUMPAD0 + (code[6] - '0');
  if (code[0] == 'F' && n >= 2 && n <= 3) {
    int f = std::atoi(code + 1);
    if (f >= 1 && f <= 24) return f <= 12 ? VK_F1 + f - 1 : VK_F13 + f - 13;
  }
  static const struct {
    const char *code;
    int vk;
  } table[] = {
      {"Backspace", VK_BACK},     {"Tab", VK_TAB},           {"Enter", VK_RETURN},
      {"NumpadEnter", VK_RETURN}, {"ShiftLeft", VK_SHIFT},   {"ShiftRight", VK_SHIFT},
      {"ControlLeft", VK_CONTROL}, {"ControlRight", VK_CONTROL}, {"AltLeft", VK_MENU},
      {"AltRight", VK_MENU},      {"Pause", VK_PAUSE},       {"CapsLock", VK_CAPITAL},
      {"Escape", VK_ESCAPE},      {"Space", VK_SPACE},       {"PageUp", VK_PRIOR},
      {"PageDown", VK_NEXT},      {"End", VK_END},           {"Home", VK_HOME},
      {"ArrowLeft", VK_LEFT},     {"ArrowUp", VK_UP},        {"ArrowRight", VK_RIGHT},
      {"ArrowDown", VK_DOWN},     {"Insert", VK_INSERT},     {"Delete", VK_DELETE},
      {"NumpadMultiply", VK_MULTIPLY}, {"NumpadAdd", VK_ADD}, {"NumpadSubtract", VK_SUBTRACT},
      {"NumpadDecimal", VK_DECIMAL}, {"NumpadDivide", VK_DIVIDE}, {"Semicolon", VK_OEM_1},
      {"Equal", VK_OEM_PLUS},     {"Comma", VK_OEM_COMMA},   {"Minus", VK_OEM_MINUS},
      {"Period", VK_OEM_PERIOD},  {"Slash", VK_OEM_2},       {"Backquote", VK_OEM_3},
      {"BracketLeft", VK_OEM_4},  {"Backslash", VK_OEM_5},   {"BracketRight", VK_OEM_6},
      {"Quote", VK_OEM_7},        {"MetaLeft", VK_LWIN},     {"MetaRight", VK_RWIN},
      {"ContextMenu", VK_APPS},   {"NumLock", VK_NUMLOCK},   {"ScrollLock", VK_SCROLL},
      {"PrintScreen", VK_SNAPSHOT},
  };
  for (const auto &t : table)
    if (std::strcmp(code, t.code) == 0) return t.vk;
  return kOtherKey;
}

// Keys with their modifiers and repeat flag, as the desktop backend
// reports them; which are system keys (Alt with any key, F10) and what
// Alt+G and the others do is the window layer's to decide. Every key the
// page sees is the program's: the browser's own meaning of it is held back.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent *k, void *) {
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  const int key = virtualKey(k->code);
  g_events.push_back(bk::keyEvent(down, key, k->altKey ? bk::kModAlt : 0, k->repeat));
  // Keys come while the frame loop yields in pumpEvents, before the
  // frame count moves on to the frame that reads them.
  if (!k->repeat) webKeySeen(g_frame + 1, down, key);
  return EM_TRUE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent *, void *) {
  const bool now = type == EMSCRIPTEN_EVENT_FOCUS;
  if (now == g_focused) return EM_FALSE;
  g_focused = now;
  g_events.push_back(bk::focusEvent(now));
  return EM_FALSE;
}

// Relative motion while the pointer is held; while it is free, motion over
// the canvas as the desktop has it over its window.
EM_BOOL onMouseMove(int, const EmscriptenMouseEvent *m, void *) {
  if (m->movementX || m->movementY) g_events.push_back(bk::motionEvent(int(m->movementX), int(m->movementY)));
  return EM_FALSE;
}

EM_BOOL onMouseButton(int type, const EmscriptenMouseEvent *m, void *) {
  const int button = m->button == 0 ? 1 : m->button == 2 ? 2 : 0;
  if (!button) return EM_FALSE;
  g_events.push_back(bk::buttonEvent(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN));
  return EM_TRUE;
}

// The browser lets the pointer go on its own (Escape): as Alt+G pressed
// by hand would.
EM_BOOL onPointerLock(int, const EmscriptenPointerlockChangeEvent *p, void *) {
  if (p->isActive || !g_mouseHeld) return EM_FALSE;
  g_events.push_back(bk::keyEvent(true, VK_MENU, bk::kModAlt));
  g_events.push_back(bk::keyEvent(true, 'G', bk::kModAlt));
  g_events.push_back(bk::keyEvent(false, 'G', bk::kModAlt));
  g_events.push_back(bk::keyEvent(false, VK_MENU, 0));
  return EM_FALSE;
}

const char kCanvas[] = "#display";

}  // namespace

// The C library has no processor affinity here: one processor is what it
// answers. The threaded module's drawing threads are the page's to count
// (SKYVEX_THREADS, web_page.js).
extern "C" int sched_getaffinity(pid_t, size_t size, cpu_set_t *set) {
  CPU_ZERO_S(size, set);
  CPU_SET_S(0, size, set);
  return 0;
}
extern "C" int __sched_cpucount(size_t size, const cpu_set_t *set) {
  int n = 0;
  for (size_t i = 0; i < size; i++)
    for (unsigned char b = reinterpret_cast<const unsigned char *>(set)[i]; b; b &= b - 1) n++;
  return n;
}

namespace bk {

bool init() {
  static bool done = false;
  if (done) return true;
  done = true;
  g_run.hasSeed = webRunSetting("seed", &g_run.seed);
  unsigned v = 0;
  if (webRunSetting("step_ms", &v)) g_run.stepMs = int(v);
  if (webRunSetting("frames", &v)) g_run.frames = int(v);
  g_startMs = emscripten_get_now();
  g_focused = webPageFocused();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onFocus);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onFocus);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, onMouseMove);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouseButton);
  emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, onMouseButton);
  emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onPointerLock);
  return true;
}

bool consoleCreate(const char *title) {
  webConsoleTitle(title);
  return true;
}
void consoleShow() {}
void consoleDestroy() {}

void consoleSize(int *w, int *h) {
  *w = kWebConsoleWidth;
  *h = kWebConsoleHeight;
}

void consoleFontMetrics(int *cellWidth, int *height, int *ascent, int *externalLeading) {
  *cellWidth = kWebCellWidth;
  *height = kWebLineHeight;
  *ascent = kWebLineHeight - 4;
  *externalLeading = 0;
}

void consoleScroll(int, int t, int, int b, int dy) { webConsoleScroll(t / kWebLineHeight, b / kWebLineHeight, dy / kWebLineHeight); }

void consoleText(int x, int y, const char *text, int len) {
  webConsoleText(x / kWebCellWidth, y / kWebLineHeight, std::string(text, size_t(len)).c_str());
}

// The page's console pane scrolls back by itself; the browser keeps no
// window places of ours.
bool consolePage(int) { return false; }
void rememberWindows(const char *) {}
void useOneWindow(bool) {}

// The browser's turn, once a frame: after a picture at the display's next
// refresh (as a present waits for the retrace) or at once when the
// picture asks for no wait; without a picture a short sleep, as the
// desktop waits for an event when it has no display.
void pumpEvents() {
  if (g_presented)
    webYield(g_lastVsync);
  else
    emscripten_sleep(16);
  g_presented = false;
  const int f = ++g_frame;
  if (g_run.frames > 0 && g_displayOpen && f == g_run.frames) g_events.push_back(keyEvent(true, 'Q', 0));
}

bool pollEvent(Event *e) {
  if (g_events.empty()) return false;
  *e = g_events.front();
  g_events.pop_front();
  return true;
}

bool displayOpen(int width, int height, bool) {
  g_displayOpen = true;
  webDisplayOpen(width, height);
  return true;
}

void displayToggleFullscreen() { webDisplayToggleFullscreen(); }

void displayScreenshot() {
  if (g_displayOpen)
    g_screenshotPending = true;
  else
    std::fputs("skyvex: no screenshot: the display is not open\n", stderr);
}

bool displayNativeSize(int *, int *) { return false; }

// The canvas takes bytes R, G, B, A.
void displayPresent(const uint32_t *pixels, int width, int height, bool vsync) {
  const size_t n = size_t(width) * size_t(height);
  g_rgba.resize(n);
  for (size_t i = 0; i < n; i++) {
    const uint32_t p = pixels[i];
    g_rgba[i] = 0xFF000000u | (p & 0x00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
  }
  webDisplayPut(g_rgba.data(), width, height);
  if (g_screenshotPending) {
    g_screenshotPending = false;
    saveAsDownload(pixels, width, height);
  }
  g_presented = true;
  g_lastVsync = vsync;
}

uint32_t *displayBuffer(int, int, int *) { return nullptr; }
void displayPresentBuffer(bool) {}

void displayShow(bool shown) { webDisplayShow(shown); }

// The page has one place in the picture's middle: the top line there,
// above the centre's.
void displayOverlay(const char *corner, const char *top, const char *centre, const char *panel) {
  std::string middle = top ? top : "";
  if (centre && *centre) middle += (middle.empty() ? "" : "\n") + std::string(centre);
  webDisplayOverlay(corner ? corner : "", middle.c_str(), panel ? panel : "");
}

void displayCrosshair(bool shown) { webDisplayCrosshair(shown); }

// The canvas keeps the last picture, as the page's record of the run.
void displayClose(const uint32_t *last, int width, int height) {
  if (!g_displayOpen) return;
  displayPresent(last, width, height, false);
  g_displayOpen = false;
}

bool boardPresent() { return true; }

bool mouseOpen() { return true; }
void mouseClose() {}
bool hasFocus() { return g_focused; }
bool displayHasFocus() { return g_focused; }  // the page is the display

// The browser takes the pointer only in answer to a gesture: the page asks
// at the next click or key.
bool mouseHold(bool on) {
  g_mouseHeld = on;
  webHoldPointer(on);
  return true;
}

bool joyOpen() { return true; }

// A pad the browser maps to the standard layout as the desktop maps a pad
// SDL knows: the left stick X and Y, the right stick R and U; the buttons
// A, B, X, Y, the shoulders, back, start, the sticks and the guide button
// as buttons 1 to 11; the cross as the hat. Any other device as it comes.
bool joyDevice(int index, JoyDevice *d) {
  WebPad pad;
  if (!webPadRead(index, &pad)) return false;
  *d = JoyDevice{};
  std::snprintf(d->name, sizeof d->name, "%s", pad.name);
  auto axisAt = [&](int a) { return a < pad.numAxes ? pad.axis[a] + 32768 : 32768; };
  auto pressed = [&](int b) { return b < pad.numButtons && (pad.buttons >> b & 1) != 0; };
  if (!pad.standard) {
    for (int a = 0; a < kJoyAxes && a < pad.numAxes; a++) {
      d->hasAxis[a] = true;
      d->axis[a] = axisAt(a);
    }
    d->numButtons = pad.numButtons;
    d->buttons = pad.buttons;
    d->pov = -1;
    return true;
  }
  // The standard layout's axes and buttons (the Gamepad API's numbering).
  enum { kLeftX, kLeftY, kRightX, kRightY };
  enum { kA, kB, kX, kY, kLeftShoulder, kRightShoulder, kLeftTrigger, kRightTrigger, kBack, kStart,
         kLeftStick, kRightStick, kUp, kDown, kLeft, kRight, kGuide };
  static const int axes[kJoyAxes] = {kLeftX, kLeftY, -1, kRightX, kRightY, -1};
  for (int a = 0; a < kJoyAxes; a++) {
    if (axes[a] < 0) continue;
    d->hasAxis[a] = true;
    d->axis[a] = axisAt(axes[a]);
  }
  static const int buttons[] = {kA, kB, kX, kY, kLeftShoulder, kRightShoulder, kBack, kStart,
                                kLeftStick, kRightStick, kGuide};
  d->numButtons = int(sizeof buttons / sizeof buttons[0]);
  for (int b = 0; b < d->numButtons; b++)
    if (pressed(buttons[b])) d->buttons |= 1u << b;
  d->pad = true;
  d->hasPov = true;
  const int x = (pressed(kRight) ? 1 : 0) - (pressed(kLeft) ? 1 : 0);
  const int y = (pressed(kUp) ? 1 : 0) - (pressed(kDown) ? 1 : 0);
  static const int angle[3][3] = {{22500, 18000, 13500}, {27000, -1, 9000}, {31500, 0, 4500}};
  d->pov = angle[y + 1][x + 1];
  return true;
}

bool audioOpen(char *why, int whySize) {
  g_audioOpen = webAudioOpen(kAudioRate);
  if (!g_audioOpen) std::snprintf(why, size_t(whySize), "this browser has no Web Audio worklet at %d Hz", kAudioRate);
  return g_audioOpen;
}
int64_t audioKept(int64_t frames) { return frames < kRingFrames ? frames : kRingFrames; }
void audioWrite(const int16_t *samples, int frames, bool first) {
  if (g_audioOpen && frames > 0) webAudioWrite(samples, frames < kRingFrames ? frames : kRingFrames, first);
}
bool audioMute(bool muted) {
  if (!g_audioOpen) return false;
  webAudioMute(muted);
  return true;
}
void audioClose() {
  if (g_audioOpen) webAudioClose();
  g_audioOpen = false;
}

void messageBox(const char *caption, const char *text, unsigned) { webMessageBox(caption, text); }

uint32_t clockMs() {
  if (g_run.stepMs >= 0) return uint32_t(g_frame) * uint32_t(g_run.stepMs);
  return uint32_t(emscripten_get_now() - g_startMs);
}

bool fixedSeed(unsigned *seed) {
  if (!g_run.hasSeed) return false;
  *seed = g_run.seed;
  return true;
}

}  // namespace bk
