// The SDL2 backend's sound: the game's frames wait in a ring that SDL's
// audio thread empties into a device with a small buffer, so that a sound
// is heard within about 30 ms of the frame that made it; muted, it fades
// out, and in again when heard again.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "compat/backend.h"

namespace {

// The device asks for this many frames at a time: about 10.7 ms.
constexpr int kDeviceFrames = 512;
// Room for half a second of sound: after a long frame only its newest
// part is played.
constexpr int kRingFrames = bk::kAudioRate / 2;
// What still waits when the next frame's sound comes is cut to this
// (20 ms): a device clock a little slower than the frame clock, or a
// frame that came late, must not grow the delay. With the device's own
// buffer, a sound is heard within about 30 ms of the frame that made it.
constexpr int kMostWaiting = bk::kAudioRate * 20 / 1000;
// Muting and unmuting fade over this many frames (5 ms), without a click.
constexpr int kMuteFadeFrames = bk::kAudioRate / 200;

SDL_AudioDeviceID g_device = 0;
// The ring, guarded by the device's lock (the audio thread holds it while
// it asks for samples).
std::vector<int16_t> g_ring(2 * size_t(kRingFrames));
size_t g_first = 0;   // frame index of the oldest waiting frame
size_t g_waiting = 0; // frames waiting
bool g_muted = false;
float g_gain = 1.0f;  // follows g_muted, a step per frame

void Drop(size_t frames) {
  frames = std::min(frames, g_waiting);
  g_first = (g_first + frames) % kRingFrames;
  g_waiting -= frames;
}

// SDL's audio thread: the waiting frames, then silence if there are too few.
void Feed(void *, Uint8 *stream, int len) {
  auto *out = reinterpret_cast<int16_t *>(stream);
  const size_t frames = size_t(len) / (2 * sizeof(int16_t));
  const float target = g_muted ? 0.0f : 1.0f, step = 1.0f / kMuteFadeFrames;
  for (size_t i = 0; i < frames; i++) {
    if (g_gain < target) g_gain = std::min(target, g_gain + step);
    if (g_gain > target) g_gain = std::max(target, g_gain - step);
    int16_t l = 0, r = 0;
    if (g_waiting > 0) {
      l = g_ring[2 * g_first];
      r = g_ring[2 * g_first + 1];
      Drop(1);
    }
    out[2 * i] = int16_t(float(l) * g_gain);
    out[2 * i + 1] = int16_t(float(r) * g_gain);
  }
}

// Sound libraries write their own complaints to standard error while SDL
// looks for a device (a machine without a sound card gets a screenful):
// the one line the game prints says it all.
struct QuietStderr {
  int saved = dup(STDERR_FILENO);
  QuietStderr() {
    std::fflush(stderr);
    std::FILE *null = std::fopen("/dev/null", "w");
    if (saved >= 0 && null) dup2(fileno(null), STDERR_FILENO);
    if (null) std::fclose(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
};

}  // namespace

namespace bk {

bool audioMute(bool muted) {
  if (!g_device) return false;
  SDL_LockAudioDevice(g_device);
  g_muted = muted;
  SDL_UnlockAudioDevice(g_device);
  return true;
}

bool audioOpen(char *why, int whySize) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::snprintf(why, size_t(whySize), "%s", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want = {}, have = {};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = Feed;
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!g_device) {
    std::snprintf(why, size_t(whySize), "%s", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

int64_t audioKept(int64_t frames) { return std::min<int64_t>(frames, kRingFrames); }

void audioWrite(const int16_t *samples, int frames, bool first) {
  if (!g_device || frames <= 0) return;
  SDL_LockAudioDevice(g_device);
  if (first && g_waiting > size_t(kMostWaiting)) Drop(g_waiting - kMostWaiting);
  const size_t n = std::min(size_t(frames), size_t(kRingFrames));
  if (g_waiting + n > size_t(kRingFrames)) Drop(g_waiting + n - kRingFrames);
  for (size_t i = 0; i < n; i++) {
    size_t at = (g_first + g_waiting) % kRingFrames;
    g_ring[2 * at] = samples[2 * i];
    g_ring[2 * at + 1] = samples[2 * i + 1];
    g_waiting++;
  }
  SDL_UnlockAudioDevice(g_device);
}

void audioClose() {
  if (!g_device) return;
  SDL_CloseAudioDevice(g_device);
  g_device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace bk
