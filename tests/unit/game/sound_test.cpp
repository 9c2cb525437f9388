// Sound: where a sound is heard from, the sounds themselves, the mixer's
// voices and engine hum, and the game's side (clock, pause, the craft
// that hums).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/3dmain_clock.h"
#include "backend/headless.h"
#include "game/sound.h"
#include "game/trigs.h"
#include "../world_support.h"

namespace {

float Power(SoundGains g) { return std::sqrt(g.left * g.left + g.right * g.right); }

// Sums of squares of the left and right samples of interleaved frames,
// from frame `from` to `to`.
struct Energy {
  double left = 0, right = 0;
};
Energy EnergyOf(const std::vector<int16_t> &s, size_t from, size_t to) {
  Energy e;
  for (size_t i = from; i < to && 2 * i + 1 < s.size(); i++) {
    e.left += double(s[2 * i]) * s[2 * i];
    e.right += double(s[2 * i + 1]) * s[2 * i + 1];
  }
  return e;
}

std::vector<int16_t> Mix(int frames, float volume = 1.0f) {
  std::vector<int16_t> out(2 * size_t(frames));
  MixRun(out.data(), frames, volume);
  return out;
}

// The period in frames at which the left channel best repeats itself
// (from 100 to 2400 frames: 20 to 480 Hz), over its first 9600 frames.
int Period(const std::vector<int16_t> &s) {
  const size_t window = 9600;
  int best = 0;
  double bestScore = -1e300;
  for (size_t lag = 100; lag <= 2400; lag++) {
    double score = 0;
    for (size_t i = 0; i < window; i++) score += double(s[2 * i]) * s[2 * (i + lag)];
    if (score > bestScore) bestScore = score, best = int(lag);
  }
  return best;
}

struct SoundTest : ::testing::Test {
  static void SetUpTestSuite() {
    initTrigs();
    for (int k = 0; k < SOUND_KINDS; k++) MixSetSound(SoundKind(k), SynthesiseSound(SoundKind(k)));
  }
  void SetUp() override {
    MixReset();
    MixListener(0, 0, 0, 0);
  }
  void TearDown() override { MixReset(); }
};

TEST_F(SoundTest, ASoundIsHeardOnTheSideItLiesOnRelativeToTheHeading) {
  // side: 1 wholly right, -1 wholly left, 0 both alike.
  struct Case {
    float yaw;
    float x, z;  // from the listener
    int side;
  } cases[] = {
      {0, 1000, 0, 1},       {0, -1000, 0, -1},     {0, 0, 1000, 0},      {0, 0, -1000, 0},
      {8192, 0, -1000, 1},   {8192, 0, 1000, -1},   {8192, 1000, 0, 0},   {16384, -1000, 0, 1},
      {24576, 0, 1000, 1},   {0, 700, 700, 2},  // ahead and to the right: more right than left
  };
  const float lx = 5000, ly = 100, lz = 7000;
  for (const Case &c : cases) {
    SoundGains g = PlaceSound(lx + c.x, ly, lz + c.z, lx, ly, lz, c.yaw);
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " at " << c.x << ", " << c.z);
    switch (c.side) {
      case 1: EXPECT_GT(g.right, 20 * g.left); break;
      case -1: EXPECT_GT(g.left, 20 * g.right); break;
      case 0: EXPECT_NEAR(g.left, g.right, 0.002f); break;
      default: EXPECT_TRUE(g.right > 1.5f * g.left && g.left > 0.1f * g.right);
    }
  }
}

TEST_F(SoundTest, LoudnessFallsWithDistanceToNothingAtTheFogsReach) {
  struct Case {
    float x, y, z;
    float loud;
  } cases[] = {
      {0, 0, 0, 1},
      {kSoundReach / 2, 0, 0, 0.25f},
      {0, kSoundReach / 2, 0, 0.25f},  // height counts as much as the ground
      {0, 0, kSoundReach * 0.9f, 0.01f},
      {0, 0, kSoundReach, 0},
      {-3 * kSoundReach, 0, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(Power(PlaceSound(c.x, c.y, c.z, 0, 0, 0, 0)), c.loud, 1e-3f)
        << c.x << ", " << c.y << ", " << c.z;
  // And it only ever falls.
  float last = 2;
  for (float d = 0; d < kSoundReach; d += 250) {
    float loud = Power(PlaceSound(d, 0, 0, 0, 0, 0, 0));
    EXPECT_LT(loud, last) << d;
    last = loud;
  }
}

TEST_F(SoundTest, EachSoundIsMadeTheSameEveryTimeAndEndsInSilence) {
  struct Case {
    SoundKind kind;
    float seconds;
  } cases[] = {{SOUND_SINGLE_SHOT, 0.22f}, {SOUND_TWIN_SHOT, 0.225f}, {SOUND_TANK_HIT, 1.0f},
               {SOUND_SHIP_HIT, 1.8f},     {SOUND_RAM, 1.5f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<float> s = SynthesiseSound(c.kind);
    EXPECT_EQ(s, SynthesiseSound(c.kind));
    EXPECT_NEAR(double(s.size()) / kSoundRate, c.seconds, 0.001);
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.5f);
    EXPECT_LT(peak, 1.0f);
    EXPECT_EQ(s.back(), 0.0f);
  }
}

// Sign changes per second over [from, to) seconds, and the loudest sample.
double Brightness(const std::vector<float> &s, double from, double to) {
  int n = 0;
  size_t a = size_t(from * kSoundRate), b = size_t(to * kSoundRate);
  for (size_t i = a + 1; i < b; i++) n += (s[i - 1] < 0) != (s[i] < 0);
  return n / (to - from);
}
float Peak(const std::vector<float> &s, double from, double to) {
  float p = 0;
  for (size_t i = size_t(from * kSoundRate); i < size_t(to * kSoundRate) && i < s.size(); i++)
    p = std::max(p, std::fabs(s[i]));
  return p;
}
double SumOfSquares(const std::vector<float> &s) {
  double e = 0;
  for (float x : s) e += double(x) * x;
  return e;
}

TEST_F(SoundTest, TheSoundsHaveTheirOwnCharacters) {
  std::vector<float> single = SynthesiseSound(SOUND_SINGLE_SHOT);
  std::vector<float> twin = SynthesiseSound(SOUND_TWIN_SHOT);
  // The single zap is the brighter; the twin is two zaps, 75 ms apart.
  EXPECT_GT(Brightness(single, 0, 0.04), 1.5 * Brightness(twin, 0, 0.04));
  EXPECT_GT(Peak(twin, 0.076, 0.086), 2 * Peak(twin, 0.064, 0.074));
  // Both fall in pitch.
  EXPECT_GT(Brightness(single, 0, 0.03), 2 * Brightness(single, 0.12, 0.15));
  // A ship's blast is the larger: longer and with more energy than a tank's.
  std::vector<float> tank = SynthesiseSound(SOUND_TANK_HIT), ship = SynthesiseSound(SOUND_SHIP_HIT);
  EXPECT_GT(ship.size(), tank.size());
  EXPECT_GT(SumOfSquares(ship), 1.5 * SumOfSquares(tank));
  // Its rumble outlasts the noise: late in the blast the sound is low.
  EXPECT_LT(Brightness(ship, 1.0, 1.4), Brightness(ship, 0.0, 0.1) / 4);
}

// The blasts are noise through low-pass stages, which keep any offset the
// noise has: their mean stays small beside their loudness.
TEST_F(SoundTest, TheBlastsNoiseHasNoOffset) {
  for (SoundKind kind : {SOUND_TANK_HIT, SOUND_SHIP_HIT}) {
    std::vector<float> s = SynthesiseSound(kind);
    double sum = 0;
    for (float x : s) sum += x;
    const double mean = sum / double(s.size()), rms = std::sqrt(SumOfSquares(s) / double(s.size()));
    EXPECT_LT(std::fabs(mean), 0.02 * rms) << kind << ": mean " << mean << ", rms " << rms;
  }
}

TEST_F(SoundTest, AVoiceIsMixedOnItsSideAndItsGainsGlideWhenTheListenerTurns) {
  ASSERT_TRUE(MixStart(SOUND_SHIP_HIT, 300, 0, 0));  // on the right at yaw 0
  std::vector<int16_t> first = Mix(2048);
  Energy e = EnergyOf(first, 0, 2048);
  EXPECT_GT(e.right, 100 * e.left);
  EXPECT_GT(e.right, 0);
  // Half a turn: now on the left; over the next mix the balance moves
  // from right to left, without a jump at its start.
  MixListener(0, 0, 0, 16384);
  std::vector<int16_t> turn = Mix(4096);
  Energy start = EnergyOf(turn, 0, 256), end = EnergyOf(turn, 3840, 4096);
  EXPECT_GT(start.right, 10 * start.left);
  EXPECT_GT(end.left, 10 * end.right);
}

TEST_F(SoundTest, AVoiceEndsWithItsSoundAndOneBeyondReachIsNotStarted) {
  EXPECT_FALSE(MixStart(SOUND_SINGLE_SHOT, kSoundReach + 1, 0, 0));
  EXPECT_EQ(MixVoicesPlaying(), 0);
  ASSERT_TRUE(MixStart(SOUND_SINGLE_SHOT, 0, 0, 100));
  const int length = int(MixSound(SOUND_SINGLE_SHOT).size());
  Mix(length - 1);
  EXPECT_EQ(MixVoicesPlaying(), 1);
  Mix(1);
  EXPECT_EQ(MixVoicesPlaying(), 0);
  // Skipping lets the time pass unheard as well.
  MixStart(SOUND_SINGLE_SHOT, 0, 0, 100);
  MixSkip(length);
  EXPECT_EQ(MixVoicesPlaying(), 0);
}

TEST_F(SoundTest, WhenAllVoicesPlayTheQuietestIsDropped) {
  // Every voice but one close by on the left; one far away on the right.
  for (int i = 0; i < kSoundVoices - 1; i++) ASSERT_TRUE(MixStart(SOUND_SHIP_HIT, -2000, 0, 0));
  ASSERT_TRUE(MixStart(SOUND_SHIP_HIT, 9000, 0, 0));
  EXPECT_EQ(MixVoicesPlaying(), kSoundVoices);
  // Quieter than all of them: not started.
  EXPECT_FALSE(MixStart(SOUND_SHIP_HIT, 9500, 0, 0));
  // Louder than the far one: it takes that one's place, so nothing is
  // heard on the right any more.
  EXPECT_TRUE(MixStart(SOUND_SHIP_HIT, -5000, 0, 0));
  EXPECT_EQ(MixVoicesPlaying(), kSoundVoices);
  std::vector<int16_t> out = Mix(4096);
  Energy e = EnergyOf(out, 0, 4096);
  EXPECT_GT(e.left, 0);
  EXPECT_LT(e.right, e.left * 1e-4);
}

TEST_F(SoundTest, FortyLoudSoundsAtOnceAreSixteenVoicesBentNotWrappedAround) {
  std::vector<int16_t> one;
  MixStart(SOUND_SHIP_HIT, 0, 0, 0);
  one = Mix(4800);
  MixReset();
  for (int i = 0; i < 40; i++) MixStart(SOUND_SHIP_HIT, 0, 0, 0);
  EXPECT_EQ(MixVoicesPlaying(), kSoundVoices);
  std::vector<int16_t> many = Mix(4800);
  int loudest = 0;
  for (size_t i = 0; i < many.size(); i++) {
    loudest = std::max(loudest, std::abs(int(many[i])));
    // Where one voice is clearly up or down, sixteen are too.
    if (one[i] > 6000) {
      EXPECT_GT(many[i], 0) << i;
    } else if (one[i] < -6000) {
      EXPECT_LT(many[i], 0) << i;
    }
  }
  EXPECT_GT(loudest, 30000);
}

TEST_F(SoundTest, VolumeScalesTheMix) {
  MixStart(SOUND_TANK_HIT, 0, 0, 50);
  std::vector<int16_t> full = Mix(4800);
  MixReset();
  MixStart(SOUND_TANK_HIT, 0, 0, 50);
  std::vector<int16_t> half = Mix(4800, 0.5f);
  MixReset();
  MixStart(SOUND_TANK_HIT, 0, 0, 50);
  std::vector<int16_t> none = Mix(4800, 0.0f);
  Energy f = EnergyOf(full, 0, 4800), h = EnergyOf(half, 0, 4800), n = EnergyOf(none, 0, 4800);
  EXPECT_NEAR(h.left / f.left, 0.25, 0.02);
  EXPECT_EQ(n.left + n.right, 0);
}

TEST_F(SoundTest, TheEngineHumsHigherWhenFasterAndFadesOutWhenOff) {
  MixEngine(true, 0, 0, 150, 200);
  Mix(kSoundRate);  // let the pitch settle
  int slow = Period(Mix(kSoundRate / 4));
  MixEngine(true, 0, 0, 150, 1000);
  Mix(kSoundRate);
  int fast = Period(Mix(kSoundRate / 4));
  EXPECT_NEAR(double(slow) / fast, (55 + 0.08 * 1000) / (55 + 0.08 * 200), 0.05);
  MixEngine(false, 0, 0, 0, 0);
  std::vector<int16_t> fading = Mix(kSoundRate);
  Energy begin = EnergyOf(fading, 0, 480), late = EnergyOf(fading, 43200, 48000);
  EXPECT_GT(begin.left, 0);
  EXPECT_EQ(late.left + late.right, 0);
}

TEST_F(SoundTest, TheHumIsTheSameForwardAndBackward) {
  std::vector<int16_t> hum[2];
  for (int backward = 0; backward < 2; backward++) {
    MixReset();
    MixEngine(true, 0, 0, 150, backward ? -1000.0f : 1000.0f);
    hum[backward] = Mix(kSoundRate / 2);
  }
  EXPECT_EQ(hum[0], hum[1]);
}

TEST_F(SoundTest, AfterALongSkipTheHumIsAtItsLevelFromTheFirstFrame) {
  MixEngine(true, 0, 0, 150, 200);
  MixSkip(kSoundRate);
  std::vector<int16_t> first = Mix(480), later = Mix(kSoundRate / 4);
  auto loudest = [](const std::vector<int16_t> &v) {
    int most = 0;
    for (size_t i = 0; i < v.size(); i += 2) most = std::max(most, std::abs(int(v[i])));
    return most;
  };
  // Over 10 ms, most of a period: a hum fading in from nothing would still
  // be below a fifth of its level.
  EXPECT_GT(loudest(first), loudest(later) / 3);
}

// Mixing sounds of the test's own, put in the place of one kind.
struct MixOwnSound : SoundTest {
  static constexpr SoundKind kKind = SOUND_RAM;
  void TearDown() override {
    MixSetSound(kKind, SynthesiseSound(kKind));
    SoundTest::TearDown();
  }
};

TEST_F(MixOwnSound, AFreshVoiceStartsAtItsPlacedGains) {
  MixSetSound(kKind, std::vector<float>(4096, 0.25f));
  ASSERT_TRUE(MixStart(kKind, 300, 0, 0));
  std::vector<int16_t> out = Mix(1024);
  EXPECT_GT(out[1], 1000);
  EXPECT_EQ(out[1], out[2 * 1023 + 1]);  // no glide up from silence
}

TEST_F(MixOwnSound, ANegatedSoundMixesToExactlyNegatedSamples) {
  std::vector<float> s = SynthesiseSound(SOUND_SHIP_HIT);
  std::vector<int16_t> mixed[2];
  for (int negated = 0; negated < 2; negated++) {
    MixReset();
    MixSetSound(kKind, s);
    for (int i = 0; i < 4; i++) MixStart(kKind, 300, 0, 100);  // loud enough to bend
    mixed[negated] = Mix(9600);
    for (float &x : s) x = -x;
  }
  for (size_t i = 0; i < mixed[0].size(); i++) ASSERT_EQ(mixed[1][i], -mixed[0][i]) << i;
}

// A voice is ranked by the loudest it will still be: one silent now but
// loud at its end is kept over voices that are quieter all along.
TEST_F(MixOwnSound, ASoundSilentNowButLoudLaterIsNotTheQuietest) {
  std::vector<float> late(4096, 0.0f);
  std::fill(late.begin() + 2048, late.end(), 0.9f);
  MixSetSound(kKind, late);
  ASSERT_TRUE(MixStart(kKind, 300, 0, 0));  // close, on the right
  // The others wholly on the left, far away; one more a little nearer
  // takes the place of one of them.
  for (int i = 0; i < kSoundVoices - 1; i++) ASSERT_TRUE(MixStart(SOUND_SHIP_HIT, -3000, 0, 0));
  ASSERT_TRUE(MixStart(SOUND_SHIP_HIT, -1000, 0, 0));
  Energy e = EnergyOf(Mix(4096), 2048, 4096);
  EXPECT_GT(e.right, 0.1 * e.left);
}

// The game's side, through the headless output.
struct SoundGame : SoundTest {
  void SetUp() override {
    SoundTest::SetUp();
    SoundEnabled = true;
    SoundVolume = 100;
    paused = 0;
    startime = endtime = 1000;
    Camera.x = Camx = 0, Camera.y = Camy = 0, Camera.z = Camz = 0;
    Camera.yaw = 0;
    Camera.next = Camera.prev = nullptr;
    SoundInit();
  }
  void TearDown() override {
    SoundShutDown();  // the other tests run without sound
    paused = 0;
    Camera.next = Camera.prev = nullptr;
    SoundTest::TearDown();
  }
  // One frame whose clock reads `ms` past the first frame's start; the
  // frames handed to the output.
  uint64_t frame(uint32_t ms) {
    uint64_t before = headless::soundFramesOut();
    endtime = startime + ms;
    SoundFrame();
    return headless::soundFramesOut() - before;
  }
  std::string path = testing::TempDir() + "sound_test_" + std::to_string(getpid()) + ".wav";
  // The samples SoundFrame hands over for frames at the given clock times.
  std::vector<int16_t> record(std::initializer_list<uint32_t> times) {
    EXPECT_TRUE(headless::recordSound(path));
    for (uint32_t t : times) frame(t);
    return finish();
  }
  std::vector<int16_t> finish() {
    EXPECT_TRUE(headless::finishRecording());
    std::vector<int16_t> s;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
      std::fseek(f, 44, SEEK_SET);
      int16_t v[2];
      while (std::fread(v, sizeof v, 1, f) == 1) s.insert(s.end(), v, v + 2);
      std::fclose(f);
    }
    std::remove(path.c_str());
    return s;
  }
};

TEST_F(SoundGame, EachFrameMixesTheClockTimeSinceTheLastFromTheFirstFramesStart) {
  ASSERT_TRUE(headless::recordSound(path));
  EXPECT_EQ(frame(16), 16u * kSoundFramesPerMs);
  EXPECT_EQ(frame(33), 17u * kSoundFramesPerMs);
  EXPECT_EQ(frame(33), 0u);
  EXPECT_EQ(frame(1533), 1500u * kSoundFramesPerMs);  // a long frame, in pieces
  paused = 1;  // the clock runs on while the game is paused
  EXPECT_EQ(frame(1549), 16u * kSoundFramesPerMs);
  EXPECT_EQ(finish().size(), 2u * 1549 * kSoundFramesPerMs);
}

// A frame's stretch goes out in pieces, only the first marked as such: a
// live output drops its backlog there, never between the pieces.
TEST_F(SoundGame, AFrameIsOneStretchHowEverManyPiecesItTakes) {
  ASSERT_TRUE(headless::recordSound(path));
  const uint64_t before = headless::soundStretchesOut();
  EXPECT_EQ(frame(16), 16u * kSoundFramesPerMs);
  EXPECT_EQ(frame(1533), 1517u * kSoundFramesPerMs);  // 71 pieces
  EXPECT_EQ(headless::soundStretchesOut() - before, 2u);
  finish();
}

TEST_F(SoundGame, OfALongFrameALiveOutputGetsTheNewestPartAndTheRestPassesUnheard) {
  SoundPlay(SOUND_SHIP_HIT, 0, 0, 300);
  frame(16);
  EXPECT_EQ(frame(3016), uint64_t(kSoundRate / 2));  // half a second of the three
  EXPECT_EQ(MixVoicesPlaying(), 0);                  // the 1.8 s blast is over
}

TEST_F(SoundGame, PauseStartsNothingNewAndLetsPlayingSoundsEnd) {
  SoundPlay(SOUND_SHIP_HIT, 0, 0, 300);
  EXPECT_EQ(MixVoicesPlaying(), 1);
  frame(16);
  paused = 1;
  SoundPlay(SOUND_TANK_HIT, 0, 0, 300);
  EXPECT_EQ(MixVoicesPlaying(), 1);
  frame(1000);
  EXPECT_EQ(MixVoicesPlaying(), 1);  // the blast is 1.8 s long
  frame(1816);
  EXPECT_EQ(MixVoicesPlaying(), 0);
  paused = 0;
  SoundPlay(SOUND_TANK_HIT, 0, 0, 300);
  EXPECT_EQ(MixVoicesPlaying(), 1);
}

TEST_F(SoundGame, OnlyAShipOrTankTheCameraFollowsHums) {
  struct Case {
    int movetype;
    bool hums;
  } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {-1, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.movetype);
    SoundInit();
    entity_t target;
    target.z = 168;
    target.dz = 500;
    target.movetype = c.movetype;
    Camera.next = c.movetype >= 0 ? &target : nullptr;
    std::vector<int16_t> s = record({16, 200});
    Energy e = EnergyOf(s, 0, s.size() / 2);
    EXPECT_EQ(e.left > 0, c.hums);
    Camera.next = nullptr;
  }
}

TEST_F(SoundGame, AnOutputThatCannotBeOpenedIsOneConsoleLineAndSilence) {
  headless::config().noSound = true;
  headless::textCalls().clear();
  SoundInit();
  headless::config().noSound = false;
  ASSERT_EQ(headless::textCalls().size(), 1u);
  EXPECT_EQ(headless::textCalls()[0].text, "No sound: the headless sound device is switched off");
  SoundPlay(SOUND_SHIP_HIT, 0, 0, 300);
  EXPECT_EQ(MixVoicesPlaying(), 0);
  EXPECT_EQ(frame(160), 0u);
}

TEST_F(SoundGame, SoundOffMakesNothing) {
  SoundEnabled = false;
  SoundInit();
  SoundPlay(SOUND_SHIP_HIT, 0, 0, 300);
  EXPECT_EQ(MixVoicesPlaying(), 0);
  EXPECT_EQ(frame(160), 0u);
  SoundEnabled = true;
}

// Where the game makes its sounds: one voice for each shot, twin pair, hit
// and ram, each of its own kind (known by how long it plays).
struct SoundHooks : worldtest::World {
  void SetUp() override {
    World::SetUp();
    paused = 0;
    SoundEnabled = true;
    Camera.x = Camx = 12000, Camera.y = Camy = 500, Camera.z = Camz = 11800;
    Camera.yaw = 0;
    SoundInit();
  }
  void TearDown() override {
    SoundShutDown();
    World::TearDown();
  }
  // The one voice playing ends after exactly the samples of `kind`.
  static void PlaysAs(SoundKind kind) {
    ASSERT_EQ(MixVoicesPlaying(), 1);
    std::vector<int16_t> out(2 * kSoundRate * 2);
    const int length = int(MixSound(kind).size());
    MixListener(Camx, Camy, Camz, 0);
    MixRun(out.data(), length - 1, 1);
    EXPECT_EQ(MixVoicesPlaying(), 1);
    MixRun(out.data(), 1, 1);
    EXPECT_EQ(MixVoicesPlaying(), 0);
  }
};

TEST_F(SoundHooks, ShotsHitsAndRamsEachStartTheirSound) {
  entity_t *ship = Add(1, 5, 12000, 500, 12000);
  FireSingle(ship, 500, 0.4);
  PlaysAs(SOUND_SINGLE_SHOT);
  const float first[3] = {11998, 500, 12002}, second[3] = {12002, 500, 11998};
  FireTwin(ship, first, second, 0, 0);
  PlaysAs(SOUND_TWIN_SHOT);  // one sound for the pair

  entity_t *tank = Add(2, 5, 12000, 40, 12100, 12);
  HitPass(Add(3, 0, 12005, 40, 12100));
  PlaysAs(SOUND_TANK_HIT);
  entity_t *other = Add(1, 5, 12000, 500, 12200);
  HitPass(Add(3, 0, 12000, 500, 12205));
  PlaysAs(SOUND_SHIP_HIT);
  // The ship hit has been put back at a random place, maybe out of
  // hearing: two more ships ram by the camera.
  Add(1, 5, 12000, 500, 11900);
  HitPass(Add(1, 5, 12005, 500, 11900));
  PlaysAs(SOUND_RAM);
  (void)tank, (void)other;
}

}  // namespace
