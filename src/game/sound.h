// Sound: every sound the game makes is synthesised by our own code at
// start-up (sound_synth.cpp). The game starts a sound where it fires a
// shot or answers a hit, at that place in the world; once a frame, after
// the frame's passes, the mixer (sound_mix.cpp) turns what is playing into
// the samples of the time since the last frame, each sound placed around
// the camera, and hands them to the sound output. The craft the camera
// follows hums with its speed. Nothing here touches the game's state or
// its random numbers: the same seed and time step give the same samples.
#pragma once
#include <cstdint>
#include <vector>

// Stereo frames (a left and a right sample) per second.
constexpr int kSoundRate = 48000;
constexpr int kSoundFramesPerMs = kSoundRate / 1000;

enum SoundKind {
  SOUND_SINGLE_SHOT,  // a short bright zap
  SOUND_TWIN_SHOT,    // a lower double zap
  SOUND_TANK_HIT,     // a burst of noise with a falling rumble
  SOUND_SHIP_HIT,     // the same, larger
  SOUND_RAM,          // a metal crunch and a deep rumble
  SOUND_KINDS
};

// Settings, read before SoundInit: sound off makes nothing and opens no
// output; volume 0..100 scales everything.
extern bool SoundEnabled;
extern int SoundVolume;

// Makes every sound and opens the sound output, nothing playing yet; an
// output that cannot be opened is one console line, and the game goes on
// silent.
void SoundInit(void);
// A sound of that kind starts at the world point (x, y, z). Nothing starts
// while the game is paused, or beyond the reach of the fog.
void SoundPlay(SoundKind kind, float x, float y, float z);
// Once a frame after its passes: mixes the time since the last frame, by
// the frame clock (`endtime`; the first frame from `startime`), so that
// playing sounds run on to their end while the game is paused.
void SoundFrame(void);
void SoundShutDown(void);
// Real milliseconds the last SoundFrame took (the runner's --timing).
double SoundLastFrameMs(void);

// --- The parts, for the tests.

// One sound made afresh: mono samples at kSoundRate, peak below 1.
std::vector<float> SynthesiseSound(SoundKind kind);

// Placement of a sound heard by a listener at (lx, ly, lz) facing yaw
// (table steps): the gain of each channel. The loudness falls with the
// distance d as (1 - d / kSoundReach)^2, to nothing where the fog hides
// everything; the balance comes from the direction relative to the
// heading, a sound straight to the right wholly on the right.
struct SoundGains {
  float left, right;
};
// The fog (density 1 / 2000 a unit) covers all from 2000 ln 510 units on:
// its table reaches 255 there.
constexpr float kSoundReach = 12469.0f;
SoundGains PlaceSound(float x, float y, float z, float lx, float ly, float lz, float yaw);

// The mixer: at most kSoundVoices sounds at once; when another starts, the
// quietest (by its placed gain times the loudest it will still be) is
// dropped, or the new one if it is the quietest.
constexpr int kSoundVoices = 16;
// Hands the mixer the samples of one kind of sound.
void MixSetSound(SoundKind kind, std::vector<float> samples);
const std::vector<float> &MixSound(SoundKind kind);
// Starts a voice; false when it was the quietest and was not started.
bool MixStart(SoundKind kind, float x, float y, float z);
int MixVoicesPlaying(void);
// Where the sounds are heard from: the camera's eye and heading. Sounds
// started are ranked by it, and the next MixRun places every voice by it.
void MixListener(float x, float y, float z, float yaw);
// The engine hum of the frame about to be mixed: a craft at (x, y, z)
// moving at that forward speed, or none (the hum fades out).
void MixEngine(bool on, float x, float y, float z, float speed);
// Mixes `frames` stereo frames into out (left, right interleaved), each
// voice's gains moving from the last placement to this one over them, at
// `volume` (0..1).
void MixRun(int16_t *out, int frames, float volume);
// Lets `frames` pass unheard: voices run on, the engine keeps its phase.
void MixSkip(int64_t frames);
// Back to nothing playing.
void MixReset(void);
