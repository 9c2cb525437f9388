// The mixer: the sounds playing, each placed around the listener, and the
// engine hum, summed into 16-bit stereo frames.
#include <algorithm>
#include <cmath>
#include <utility>

#include "game/sound.h"
#include "game/trigs.h"

namespace {

// Loudness is ranked by blocks of this many samples: for every block of a
// sound, the loudest sample from there to its end.
constexpr int kPeakBlock = 256;

struct Clip {
  std::vector<float> samples;
  std::vector<float> peakFrom;  // per block: the loudest it will still be
};

struct Voice {
  SoundKind kind;
  size_t pos;          // next sample
  float x, y, z;       // where it was made
  float left, right;   // its gains at the end of the last mix
  bool fresh;          // not mixed yet: it starts at its placed gains
};

Clip g_clips[SOUND_KINDS];
std::vector<Voice> g_voices;

struct Listener {
  float x, y, z, yaw;
};
Listener g_listener = {0, 0, 0, 0};

// The hum: a sawtooth at the engine's pitch and a square an octave below,
// a little off so that their shapes slide slowly past each other and the
// hum never stands quite still, through two low-pass stages.
constexpr float kEngineLevel = 0.07f;
constexpr float kEngineBaseHz = 55.0f;      // standing still
constexpr float kEngineHzPerSpeed = 0.08f;  // a ship at 1000 hums at 135 Hz, a tank at 150 at 67
constexpr float kEngineSubRatio = 0.503f;
constexpr float kEngineCutoffHz = 420.0f;
// Per-sample smoothing: pitch glides over about 0.1 s, loudness and
// balance over about 0.05 s (so the hum fades when the craft changes).
constexpr float kGlideSeconds = 0.1f;
constexpr float kFadeSeconds = 0.05f;

struct EngineHum {
  bool on;
  float x, y, z, speed;
  float freq, left, right;   // the smoothed values
  float phase, subPhase;     // in [0, 1)
  float low1, low2;          // low-pass states
};
EngineHum g_engine = {false, 0, 0, 0, 0, kEngineBaseHz, 0, 0, 0, 0, 0, 0};

// Past this level the sum is bent softly toward full scale instead of
// being cut off.
constexpr float kSoftKnee = 0.8f;

float Smoothing(float seconds) { return float(1.0 - std::exp(-1.0 / (seconds * kSoundRate))); }

float PeakFrom(const Clip &c, size_t pos) {
  size_t b = pos / kPeakBlock;
  return b < c.peakFrom.size() ? c.peakFrom[b] : 0.0f;
}

float Loudness(const Voice &v, SoundGains g) {
  return std::max(g.left, g.right) * PeakFrom(g_clips[v.kind], v.pos);
}

SoundGains Place(float x, float y, float z) {
  return PlaceSound(x, y, z, g_listener.x, g_listener.y, g_listener.z, g_listener.yaw);
}

float SoftClip(float s) {
  float a = std::fabs(s);
  if (a <= kSoftKnee) return s;
  float over = (a - kSoftKnee) / (1 - kSoftKnee);
  float bent = kSoftKnee + (1 - kSoftKnee) * over / (1 + over);
  return s < 0 ? -bent : bent;
}

int16_t ToSample(float s) {
  float v = SoftClip(s) * 32767.0f;
  return int16_t(v >= 0 ? v + 0.5f : v - 0.5f);
}

// The engine's targets for this mix.
struct EngineTarget {
  float freq, left, right;
};

EngineTarget EngineAim() {
  EngineTarget t = {g_engine.freq, 0, 0};
  if (!g_engine.on) return t;
  SoundGains g = Place(g_engine.x, g_engine.y, g_engine.z);
  t.freq = kEngineBaseHz + kEngineHzPerSpeed * std::fabs(g_engine.speed);
  t.left = g.left * kEngineLevel;
  t.right = g.right * kEngineLevel;
  return t;
}

float Wrap(float phase) { return phase >= 1.0f ? phase - std::floor(phase) : phase; }

}  // namespace

SoundGains PlaceSound(float x, float y, float z, float lx, float ly, float lz, float yaw) {
  float rx = x - lx, ry = y - ly, rz = z - lz;
  float d = std::sqrt(rx * rx + ry * ry + rz * rz);
  if (d >= kSoundReach) return {0, 0};
  float near = 1 - d / kSoundReach;
  float loud = near * near;
  // Right of the heading is +x at yaw 0: right = (cos yaw, 0, -sin yaw).
  int k = int(yaw);
  k = ((k % TRIG_STEPS) + TRIG_STEPS) % TRIG_STEPS;
  float side = rx * Cos[k] - rz * Sin[k];
  // A sound close by, or straight ahead or behind, is heard in the middle.
  const float kNear = 64.0f;
  float flat = std::sqrt(rx * rx + rz * rz + kNear * kNear);
  float pan = side / flat;  // -1 left .. 1 right
  // Equal power: a quarter turn of the trig tables from left to right.
  int a = int((pan + 1) * 0.5f * (TRIG_STEPS / 4));
  return {loud * Cos[a], loud * Sin[a]};
}

void MixSetSound(SoundKind kind, std::vector<float> samples) {
  Clip &c = g_clips[kind];
  c.samples = std::move(samples);
  size_t blocks = (c.samples.size() + kPeakBlock - 1) / kPeakBlock;
  c.peakFrom.assign(blocks, 0.0f);
  float loudest = 0;
  for (size_t b = blocks; b-- > 0;) {
    size_t end = std::min(c.samples.size(), (b + 1) * kPeakBlock);
    for (size_t i = b * kPeakBlock; i < end; i++) loudest = std::max(loudest, std::fabs(c.samples[i]));
    c.peakFrom[b] = loudest;
  }
}

const std::vector<float> &MixSound(SoundKind kind) { return g_clips[kind].samples; }

void MixListener(float x, float y, float z, float yaw) { g_listener = {x, y, z, yaw}; }

bool MixStart(SoundKind kind, float x, float y, float z) {
  if (g_clips[kind].samples.empty()) return false;
  Voice v = {kind, 0, x, y, z, 0, 0, true};
  float loud = Loudness(v, Place(x, y, z));
  if (loud <= 0) return false;
  if (int(g_voices.size()) < kSoundVoices) {
    g_voices.push_back(v);
    return true;
  }
  size_t quietest = 0;
  float least = Loudness(g_voices[0], Place(g_voices[0].x, g_voices[0].y, g_voices[0].z));
  for (size_t i = 1; i < g_voices.size(); i++) {
    float l = Loudness(g_voices[i], Place(g_voices[i].x, g_voices[i].y, g_voices[i].z));
    if (l < least) least = l, quietest = i;
  }
  if (loud <= least) return false;
  g_voices[quietest] = v;
  return true;
}

int MixVoicesPlaying(void) { return int(g_voices.size()); }

void MixEngine(bool on, float x, float y, float z, float speed) {
  g_engine.on = on;
  if (!on) return;
  g_engine.x = x;
  g_engine.y = y;
  g_engine.z = z;
  g_engine.speed = speed;
}

void MixRun(int16_t *out, int frames, float volume) {
  if (frames <= 0) return;
  static std::vector<float> mix;
  mix.assign(size_t(frames) * 2, 0.0f);
  const float ramp = 1.0f / float(frames);

  for (Voice &v : g_voices) {
    SoundGains to = Place(v.x, v.y, v.z);
    if (v.fresh) v.left = to.left, v.right = to.right, v.fresh = false;
    const std::vector<float> &s = g_clips[v.kind].samples;
    float l = v.left, r = v.right;
    const float dl = (to.left - l) * ramp, dr = (to.right - r) * ramp;
    size_t n = std::min(size_t(frames), s.size() - v.pos);
    for (size_t i = 0; i < n; i++) {
      l += dl;
      r += dr;
      float x = s[v.pos + i];
      mix[2 * i] += x * l;
      mix[2 * i + 1] += x * r;
    }
    v.pos += n;
    v.left = to.left;
    v.right = to.right;
  }
  g_voices.erase(std::remove_if(g_voices.begin(), g_voices.end(),
                                [](const Voice &v) { return v.pos >= g_clips[v.kind].samples.size(); }),
                 g_voices.end());

  const EngineTarget aim = EngineAim();
  const float glide = Smoothing(kGlideSeconds), fade = Smoothing(kFadeSeconds);
  const float lowPass = float(1.0 - std::exp(-2.0 * 3.14159265358979 * kEngineCutoffHz / kSoundRate));
  EngineHum &e = g_engine;
  // A hum faded out stays silent at no cost until it is wanted again.
  const bool silent = aim.left == 0 && aim.right == 0 && e.left < 1e-5f && e.right < 1e-5f;
  if (silent) {
    e.left = e.right = 0;
  } else {
    for (int i = 0; i < frames; i++) {
      e.freq += (aim.freq - e.freq) * glide;
      e.left += (aim.left - e.left) * fade;
      e.right += (aim.right - e.right) * fade;
      e.phase = Wrap(e.phase + e.freq / kSoundRate);
      e.subPhase = Wrap(e.subPhase + e.freq * kEngineSubRatio / kSoundRate);
      float saw = 2 * e.phase - 1;
      float square = e.subPhase < 0.5f ? 1.0f : -1.0f;
      float x = 0.6f * saw + 0.5f * square;
      e.low1 += (x - e.low1) * lowPass;
      e.low2 += (e.low1 - e.low2) * lowPass;
      mix[2 * size_t(i)] += e.low2 * e.left;
      mix[2 * size_t(i) + 1] += e.low2 * e.right;
    }
  }

  for (size_t i = 0; i < mix.size(); i++) out[i] = ToSample(mix[i] * volume);
}

void MixSkip(int64_t frames) {
  if (frames <= 0) return;
  for (Voice &v : g_voices) {
    SoundGains to = Place(v.x, v.y, v.z);
    v.left = to.left;
    v.right = to.right;
    v.fresh = false;
    size_t left = g_clips[v.kind].samples.size() - v.pos;
    v.pos += size_t(std::min<int64_t>(frames, int64_t(left)));
  }
  g_voices.erase(std::remove_if(g_voices.begin(), g_voices.end(),
                                [](const Voice &v) { return v.pos >= g_clips[v.kind].samples.size(); }),
                 g_voices.end());
  const EngineTarget aim = EngineAim();
  EngineHum &e = g_engine;
  e.freq = aim.freq;
  e.left = aim.left;
  e.right = aim.right;
  double cycles = double(e.freq) * double(frames) / kSoundRate;
  e.phase = Wrap(float(double(e.phase) + (cycles - std::floor(cycles))));
  double sub = cycles * kEngineSubRatio;
  e.subPhase = Wrap(float(double(e.subPhase) + (sub - std::floor(sub))));
}

void MixReset(void) {
  g_voices.clear();
  g_engine = {false, 0, 0, 0, 0, kEngineBaseHz, 0, 0, 0, 0, 0, 0};
  g_listener = {0, 0, 0, 0};
}
