// The game's side of sound: the settings, the sounds made at start-up, a
// sound started where the game makes it, and once a frame the mix of the
// time since the last frame, heard from the camera.
#include "game/sound.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "game/3dmain_clock.h"
#include "compat/sound_out.h"
#include "game/Things.h"
#include "game/winstuff.h"

bool SoundEnabled = true;
int SoundVolume = 100;

namespace {

// Frames mixed and handed over at a time.
constexpr int kMixPiece = 1024;
// Full volume: a single loud sound close by peaks near 0.65, leaving room
// for several at once before the mixer's soft limit bends them.
constexpr float kMasterLevel = 0.7f;

bool g_open = false;           // sounds made and the output open
bool g_clockStarted = false;
uint32_t g_mixedUntil = 0;     // frame clock (ms) up to which the mix has run
double g_lastFrameMs = 0;

bool IsCraft(const entity_t *e) { return e && ShipOrTank(e); }

}  // namespace

void SoundInit(void) {
  g_open = false;
  g_clockStarted = false;
  MixReset();
  if (!SoundEnabled) return;
  char why[160] = "";
  if (!SoundOutOpen(why, sizeof why)) {
    std::snprintf(MyS, sizeof MyS, "No sound: %s", why);
    Print(MyS);
    return;
  }
  for (int k = 0; k < SOUND_KINDS; k++) MixSetSound(SoundKind(k), SynthesiseSound(SoundKind(k)));
  g_open = true;
}

void SoundPlay(SoundKind kind, float x, float y, float z) {
  if (!g_open || paused) return;
  MixListener(Camx, Camy, Camz, Camera.yaw);
  MixStart(kind, x, y, z);
}

void SoundFrame(void) {
  if (!g_open) return;
  const auto start = std::chrono::steady_clock::now();
  if (!g_clockStarted) {
    g_mixedUntil = startime;
    g_clockStarted = true;
  }
  int64_t frames = int64_t(uint32_t(endtime - g_mixedUntil)) * kSoundFramesPerMs;
  g_mixedUntil = endtime;

  MixListener(Camx, Camy, Camz, Camera.yaw);
  const entity_t *craft = Camera.next;
  if (!paused && IsCraft(craft))
    MixEngine(true, craft->x, craft->y, craft->z, craft->dz);
  else
    MixEngine(false, 0, 0, 0, 0);

  const int64_t kept = SoundOutKept(frames);
  MixSkip(frames - kept);
  frames = kept;
  const float volume = kMasterLevel * float(std::clamp(SoundVolume, 0, 100)) / 100.0f;
  static int16_t piece[2 * kMixPiece];
  for (bool first = true; frames > 0; first = false) {
    int n = int(std::min<int64_t>(frames, kMixPiece));
    MixRun(piece, n, volume);
    SoundOutWrite(piece, n, first);
    frames -= n;
  }
  g_lastFrameMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void SoundShutDown(void) {
  if (!g_open) return;
  SoundOutClose();
  g_open = false;
}

double SoundLastFrameMs(void) { return g_lastFrameMs; }
