// Every sound of the game, made from oscillators, noise, filters and
// envelopes. Only plain arithmetic and the standard exp and pow run here,
// with a noise generator of our own (the game's random numbers are left
// alone), so the samples are the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/sound.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

float Seconds(size_t i) { return float(i) / kSoundRate; }
size_t Samples(float seconds) { return size_t(seconds * kSoundRate); }

// White noise in [-1, 1) from a linear congruential generator.
struct Noise {
  uint32_t state;
};
float NextNoise(Noise &n) {
  n.state = n.state * 1664525u + 1013904223u;
  return float(int32_t(n.state)) / 2147483648.0f;
}

// One-pole low-pass with its cutoff given per sample.
struct LowPass {
  float y;
};
float Filter(LowPass &lp, float x, float cutoffHz) {
  float a = 1.0f - std::exp(-kTwoPi * cutoffHz / kSoundRate);
  lp.y += a * (x - lp.y);
  return lp.y;
}

// A phase in [0, 1) advanced by a frequency per sample.
float Advance(float &phase, float hz) {
  phase += hz / kSoundRate;
  phase -= std::floor(phase);
  return phase;
}
float Saw(float phase) { return 2 * phase - 1; }
float Square(float phase) { return phase < 0.5f ? 1.0f : -1.0f; }
float Triangle(float phase) { return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase; }

// From f0 to f1 over `length` seconds, evenly in pitch, then f1.
float Sweep(float f0, float f1, float t, float length) {
  return f0 * std::pow(f1 / f0, std::min(t / length, 1.0f));
}

// A rise over `attack` seconds, then a fall by e every `decay` seconds.
float Envelope(float t, float attack, float decay) {
  float rise = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  return rise * std::exp(-t / decay);
}

// The last few milliseconds fade to zero, so no sound ends in a click.
void FadeEnd(std::vector<float> &s) {
  const size_t n = std::min(s.size(), Samples(0.01f));
  for (size_t i = 0; i < n; i++) s[s.size() - 1 - i] *= float(i) / float(n);
}

void Normalise(std::vector<float> &s, float peak) {
  float most = 0;
  for (float x : s) most = std::max(most, std::fabs(x));
  if (most <= 0) return;
  for (float &x : s) x *= peak / most;
}

// A laser zap: a bright wave (sawtooth and square) falling quickly in
// pitch, its brightness falling with it, with a click of noise at the
// start; added into out from sample `at`.
void AddZap(std::vector<float> &out, size_t at, float length, float f0, float f1, float decay,
            float level, uint32_t seed) {
  Noise noise = {seed};
  LowPass tone = {0};
  float phase = 0;
  const size_t n = std::min(Samples(length), out.size() - at);
  for (size_t i = 0; i < n; i++) {
    float t = Seconds(i);
    float f = Sweep(f0, f1, t, length);
    Advance(phase, f);
    float x = 0.6f * Saw(phase) + 0.4f * Square(phase);
    x += 0.5f * NextNoise(noise) * std::max(0.0f, 1 - t / 0.004f);
    x = Filter(tone, x, 3 * f + 500);
    out[at + i] += level * x * Envelope(t, 0.002f, decay);
  }
}

// An explosion: noise through two low-pass stages whose cutoff falls from
// cut0 to cut1, and a rumble, a triangle wave falling from rumble0 to
// rumble1, that outlasts the noise.
struct Blast {
  float length;
  float cut0, cut1, noiseDecay;
  float rumble0, rumble1, rumbleDecay, rumbleLevel;
  uint32_t seed;
};

std::vector<float> MakeBlast(const Blast &b) {
  std::vector<float> out(Samples(b.length));
  Noise noise = {b.seed};
  LowPass lp1 = {0}, lp2 = {0};
  float phase = 0;
  for (size_t i = 0; i < out.size(); i++) {
    float t = Seconds(i);
    float cut = Sweep(b.cut0, b.cut1, t, b.length);
    float burst = Filter(lp2, Filter(lp1, NextNoise(noise), cut), cut);
    burst *= Envelope(t, 0.003f, b.noiseDecay);
    float rumble = Triangle(Advance(phase, Sweep(b.rumble0, b.rumble1, t, b.length)));
    rumble *= b.rumbleLevel * Envelope(t, 0.01f, b.rumbleDecay);
    out[i] = burst + rumble;
  }
  return out;
}

// Two hulls meeting: a sharp crack of high noise, a metal ring of four
// square partials at unrelated pitches bending down as they fade, and a
// deep rumble.
std::vector<float> MakeRam() {
  const float length = 1.5f;
  const float partials[] = {173, 251, 379, 523};
  std::vector<float> out(Samples(length));
  Noise noise = {0x52414d31u};
  LowPass body = {0}, ring = {0};
  float phases[4] = {0, 0, 0, 0}, rumblePhase = 0;
  for (size_t i = 0; i < out.size(); i++) {
    float t = Seconds(i);
    float n = NextNoise(noise);
    float crack = (n - Filter(body, n, 1500)) * Envelope(t, 0, 0.02f);
    float bend = 1 - 0.08f * t;
    float metal = 0;
    for (int k = 0; k < 4; k++)
      metal += Square(Advance(phases[k], partials[k] * bend)) * Envelope(t, 0.001f, 0.35f - 0.06f * k);
    metal = Filter(ring, metal * 0.25f, 2500);
    float rumble = Triangle(Advance(rumblePhase, Sweep(60, 24, t, length))) * Envelope(t, 0.01f, 0.5f);
    out[i] = 0.9f * crack + 0.8f * metal + 0.7f * rumble;
  }
  return out;
}

}  // namespace

std::vector<float> SynthesiseSound(SoundKind kind) {
  std::vector<float> s;
  switch (kind) {
    case SOUND_SINGLE_SHOT:
      s.assign(Samples(0.22f), 0.0f);
      AddZap(s, 0, 0.22f, 3400, 260, 0.07f, 1.0f, 0x5a415031u);
      Normalise(s, 0.85f);
      break;
    case SOUND_TWIN_SHOT:
      // Two zaps, the second a little lower and softer, 75 ms apart.
      s.assign(Samples(0.225f), 0.0f);
      AddZap(s, 0, 0.15f, 1500, 130, 0.05f, 1.0f, 0x5a415032u);
      AddZap(s, Samples(0.075f), 0.15f, 1380, 120, 0.05f, 0.8f, 0x5a415033u);
      Normalise(s, 0.7f);
      break;
    case SOUND_TANK_HIT:
      s = MakeBlast({1.0f, 4500, 250, 0.16f, 110, 38, 0.3f, 0.8f, 0x54414e4bu});
      Normalise(s, 0.8f);
      break;
    case SOUND_SHIP_HIT:
      s = MakeBlast({1.8f, 6500, 180, 0.32f, 85, 28, 0.55f, 1.0f, 0x53484950u});
      Normalise(s, 0.95f);
      break;
    case SOUND_RAM:
      s = MakeRam();
      Normalise(s, 0.95f);
      break;
    case SOUND_KINDS:
      break;
  }
  FadeEnd(s);
  return s;
}
