// The headless backend: windows that exist only in memory, console lines
// on standard output, message boxes on standard error, and input, clock
// and captures as the runner or a test configures them.
#include "backend/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>

#include "support/keycodes.h"
#include "support/png_write.h"
#include "support/screenshot.h"
#include "support/wav_write.h"

namespace headless {

static Config g_config;
static std::deque<bk::Event> g_events;
static std::vector<TextCall> g_text;
static std::vector<ScrollCall> g_scrolls;
static std::vector<BoxCall> g_boxes;
static int g_frame = 0;  // frames begun: 0 during start-up, F during frame F
static int g_presents = 0;
static bool g_displayOpen = false, g_displayShown = false;
static bool g_fullscreen = false, g_lastVsync = false;
static bool g_consoleAlive = false;
static const auto g_start = std::chrono::steady_clock::now();
static bool g_focused = true, g_mouseHeld = false;
static WavFile g_recording;
static uint64_t g_soundFramesOut = 0;
static uint64_t g_soundStretchesOut = 0;
static uint32_t g_recordingStartMs = 0;
static int g_failedCaptures = 0;
static bool g_screenshotPending = false;
static int g_screenshots = 0;
static bool g_soundOpen = false, g_muted = false;

Config &config() { return g_config; }
int frame() { return g_frame; }
int presents() { return g_presents; }
int failedCaptures() { return g_failedCaptures; }
bool displayShown() { return g_displayShown; }
bool displayIsOpen() { return g_displayOpen; }
static Overlay g_overlay;
const Overlay &overlay() { return g_overlay; }
bool displayFullscreen() { return g_fullscreen; }
bool lastPresentVsync() { return g_lastVsync; }
void pushEvent(const bk::Event &e) { g_events.push_back(e); }
std::vector<TextCall> &textCalls() { return g_text; }
std::vector<ScrollCall> &scrollCalls() { return g_scrolls; }
std::vector<BoxCall> &boxCalls() { return g_boxes; }
bool soundMuted() { return g_muted; }
int screenshots() { return g_screenshots; }
bool focused() { return g_focused; }
bool mouseHeld() { return g_mouseHeld; }

// Writes the picture drawn in frame frameNo (frames count from 1).
static void capture(int frameNo, const uint32_t *pixels, int w, int h) {
  if (g_config.captureDir.empty() || frameNo < 1) return;
  int every = g_config.captureEvery > 0 ? g_config.captureEvery : 1;
  if (frameNo % every != 0) return;
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06d.png", frameNo);
  if (!writePng(g_config.captureDir + name, pixels, w, h)) {
    std::fprintf(stderr, "skyvex-run: cannot write %s%s\n", g_config.captureDir.c_str(), name);
    g_failedCaptures++;
  }
}

// A screenshot of the picture drawn in frame frameNo: into the capture
// folder when there is one, named by the frame as the captures are (a
// failure counts as a failed capture); else where the program saves them.
static void screenshot(int frameNo, const uint32_t *pixels, int w, int h) {
  g_screenshots++;
  if (g_config.captureDir.empty()) {
    std::fprintf(stderr, "skyvex: %s\n", takeScreenshot(pixels, w, h).c_str());
    return;
  }
  char name[40];
  std::snprintf(name, sizeof name, "/screenshot-%06d.png", frameNo);
  const std::string path = g_config.captureDir + name;
  if (writePng(path, pixels, w, h)) {
    std::fprintf(stderr, "skyvex: screenshot saved to %s\n", path.c_str());
    return;
  }
  std::fprintf(stderr, "skyvex-run: cannot write %s\n", path.c_str());
  g_failedCaptures++;
}

bool recordSound(const std::string &path, std::string *why) {
  g_recordingStartMs = bk::clockMs();
  std::string problem;
  if (WavCreate(g_recording, path, bk::kAudioRate, &problem)) return true;
  if (why) *why = problem;
  return false;
}

uint64_t soundFramesOut() { return g_soundFramesOut; }
uint64_t soundStretchesOut() { return g_soundStretchesOut; }

bool finishRecording() {
  if (!g_recording.f) return true;
  uint64_t due = uint64_t(bk::clockMs() - g_recordingStartMs) * (bk::kAudioRate / 1000);
  if (g_recording.frames < due) WavAppendSilence(g_recording, due - g_recording.frames);
  return WavFinish(g_recording);
}

}  // namespace headless

using namespace headless;

namespace bk {

bool init() { return true; }

bool consoleCreate(const char *) {
  g_consoleAlive = true;
  return true;
}
void consoleShow() {}
void consoleDestroy() { g_consoleAlive = false; }

void consoleSize(int *w, int *h) {
  *w = g_config.consoleWidth;
  *h = g_config.consoleHeight;
}

void consoleFontMetrics(int *cellWidth, int *height, int *ascent, int *externalLeading) {
  *cellWidth = kCellWidth;
  *height = kLineHeight;
  *ascent = 12;
  *externalLeading = 0;
}

void consoleScroll(int l, int t, int r, int b, int dy) { g_scrolls.push_back({l, t, r, b, dy}); }

void consoleText(int x, int y, const char *text, int len) {
  g_text.push_back({x, y, std::string(text, size_t(len))});
  if (g_config.echoConsole) {
    std::fwrite(text, 1, size_t(len), stdout);
    std::fputc('\n', stdout);
  }
}

// The headless console has no focus of its own, and its windows no places.
bool consolePage(int) { return false; }
void rememberWindows(const char *) {}
void useOneWindow(bool) {}

void pumpEvents() {
  int f = ++g_frame;
  if (g_config.onFrame) g_config.onFrame(f);
  for (const ScheduledKey &k : g_config.keys) {
    const bool alt = k.mods & kModAlt;
    if (k.tap) {
      if (f != k.first) continue;
      if (alt) g_events.push_back(keyEvent(true, VK_MENU, kModAlt));
      g_events.push_back(keyEvent(true, k.vk, k.mods));
      g_events.push_back(keyEvent(false, k.vk, k.mods));
      if (alt) g_events.push_back(keyEvent(false, VK_MENU, 0));
      continue;
    }
    if (f == k.first && alt) g_events.push_back(keyEvent(true, VK_MENU, kModAlt));
    if (f >= k.first && f <= k.last) g_events.push_back(keyEvent(true, k.vk, k.mods, f > k.first));
    if (int64_t(f) == int64_t(k.last) + 1) {
      g_events.push_back(keyEvent(false, k.vk, k.mods));
      if (alt) g_events.push_back(keyEvent(false, VK_MENU, 0));
    }
  }
  for (const ScheduledEvent &s : g_config.input) {
    if (s.frame != f) continue;
    if (s.event.type == EV_FOCUS) g_focused = s.event.gained;
    g_events.push_back(s.event);
  }
  if (f == g_config.closeAt) g_events.push_back(closeEvent());
  if (g_config.frames >= 0) {
    // With a display, the last frame runs whole and quits as the Q key
    // would; without one, keys do nothing and the window is closed once
    // that many loop iterations have run.
    int last = g_config.frames > 0 ? g_config.frames : 1;
    if (g_displayOpen && f == last) g_events.push_back(keyEvent(true, g_config.quitKey, 0));
    if (!g_displayOpen && int64_t(f) == int64_t(g_config.frames) + 1)
      g_events.push_back(closeEvent());
  }
}

bool pollEvent(Event *e) {
  if (g_events.empty()) return false;
  *e = g_events.front();
  g_events.pop_front();
  return true;
}

bool displayOpen(int, int, bool fullscreen) {
  g_displayOpen = g_displayShown = true;
  g_fullscreen = fullscreen;
  return true;
}

bool displayNativeSize(int *, int *) { return false; }  // no screen: the default size

void displayToggleFullscreen() {
  if (g_displayOpen) g_fullscreen = !g_fullscreen;
}

void displayScreenshot() {
  if (g_displayOpen) g_screenshotPending = true;
  else std::fputs("skyvex: no screenshot: the display is not open\n", stderr);
}

// Frame F's swap is the F-th present and shows what frame F - 1 drew.
void displayPresent(const uint32_t *pixels, int width, int height, bool vsync) {
  g_presents++;
  g_lastVsync = vsync;
  capture(g_presents - 1, pixels, width, height);
  if (g_screenshotPending) screenshot(g_presents - 1, pixels, width, height);
  g_screenshotPending = false;
}

// The captures keep their own picture.
uint32_t *displayBuffer(int, int, int *) { return nullptr; }
void displayPresentBuffer(bool) {}

void displayShow(bool shown) { g_displayShown = shown; }

void displayOverlay(const char *corner, const char *top, const char *centre, const char *panel) {
  g_overlay.corner = corner ? corner : "";
  g_overlay.top = top ? top : "";
  g_overlay.centre = centre ? centre : "";
  g_overlay.panel = panel ? panel : "";
}

void displayCrosshair(bool shown) { g_overlay.crosshair = shown; }

void displayClose(const uint32_t *last, int width, int height) {
  if (!g_displayOpen) return;
  if (g_config.onDisplayClose) g_config.onDisplayClose();
  // The last picture drawn, by the frame that made the latest swap.
  capture(g_presents, last, width, height);
  g_displayOpen = g_displayShown = false;
}

bool boardPresent() { return !g_config.noBoard; }

bool mouseOpen() { return !g_config.noMouse; }
void mouseClose() {}
bool hasFocus() { return g_focused; }
bool displayHasFocus() { return g_focused; }  // the program's focus is the display's
bool mouseHold(bool on) {
  g_mouseHeld = on;
  return true;
}

bool joyOpen() { return g_config.joySupport; }

bool joyDevice(int index, JoyDevice *d) {
  // The frame under way; start-up counts as frame 0.
  int now = g_frame;
  const headless::JoyChange *state = nullptr;
  for (const headless::JoyChange &c : g_config.joy)
    if (c.frame <= now && (!state || c.frame >= state->frame)) state = &c;
  if (index != 0 || !state || !state->present) return false;
  *d = JoyDevice{};
  std::snprintf(d->name, sizeof d->name, "%s", "Headless stick");
  d->hasAxis[0] = d->hasAxis[1] = d->hasAxis[2] = true;
  d->axis[0] = state->x;
  d->axis[1] = state->y;
  d->axis[2] = state->z;
  d->numButtons = 4;
  d->buttons = state->buttons & 0xF;
  d->hasPov = state->hasPov;
  d->pov = state->hasPov ? state->pov : -1;
  d->pad = state->pad;
  return true;
}

void messageBox(const char *caption, const char *text, unsigned style) {
  g_boxes.push_back({caption, text, style});
  std::fprintf(stderr, "[%s] %s\n", caption, text);
}

// The sound output is the recording, which keeps every frame until it is
// full; without one it keeps the newest half second of a stretch, as a
// sound device does.
bool audioOpen(char *why, int whySize) {
  g_soundOpen = !g_config.noSound;
  if (g_soundOpen) return true;
  std::snprintf(why, size_t(whySize), "%s", "the headless sound device is switched off");
  return false;
}
int64_t audioKept(int64_t frames) {
  if (!g_recording.f) return std::min<int64_t>(frames, kAudioRate / 2);
  return int64_t(WavFit(g_recording, uint64_t(frames)));
}
void audioWrite(const int16_t *samples, int frames, bool first) {
  if (frames <= 0) return;
  g_soundFramesOut += uint64_t(frames);
  if (first) g_soundStretchesOut++;
  if (g_muted) WavAppendSilence(g_recording, uint64_t(frames));
  else WavAppend(g_recording, samples, uint64_t(frames));
}
bool audioMute(bool muted) {
  if (!g_soundOpen) return false;
  g_muted = muted;
  return true;
}
void audioClose() { g_soundOpen = false; }

uint32_t clockMs() {
  if (g_config.realTime)
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - g_start)
                        .count());
  return uint32_t(g_frame) * uint32_t(g_config.stepMs);
}

bool fixedSeed(unsigned *seed) {
  if (!g_config.hasSeed) return false;
  *seed = g_config.seed;
  return true;
}

}  // namespace bk
