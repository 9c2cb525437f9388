#include "game/random.h"

#include <cstdint>

// An additive lagged Fibonacci generator on 32-bit words:
//   r[i] = r[i-3] + r[i-31]  (mod 2^32),
// giving r[i] >> 1, so every value fits in 31 bits. The 31 words it
// starts from come from the seed by a multiplicative congruential
// generator (each word 16807 times the one before, mod 2^31 - 1), and the
// first outputs are thrown away, as they still show the seed's pattern.

namespace {

constexpr int kLongLag = 31;  // the words the generator keeps
constexpr int kShortLag = 3;
constexpr int64_t kSeedMultiplier = 16807;
constexpr int64_t kSeedModulus = (int64_t(1) << 31) - 1;
constexpr int kDiscarded = 310;  // ten times the long lag

// A ring of the last kLongLag words: `next` holds r[i-31], which r[i]
// replaces; r[i-3] is kShortLag places before it.
uint32_t state[kLongLag];
int next = 0;

uint32_t Step() {
  uint32_t &oldest = state[next];
  oldest += state[(next + kLongLag - kShortLag) % kLongLag];
  next = (next + 1) % kLongLag;
  return oldest >> 1;
}

// Before any SeedRand the sequence is that of seed 1.
struct SeedAtStart {
  SeedAtStart() { SeedRand(1); }
} seedAtStart;

}  // namespace

void SeedRand(unsigned seed) {
  if (seed == 0) seed = 1;
  state[0] = seed;
  // The chain works on the seed's bits read as a signed 32-bit number, so
  // a seed of 2^31 or more starts it from a negative value.
  int64_t word = int32_t(seed);
  for (int i = 1; i < kLongLag; ++i) {
    word = word * kSeedMultiplier % kSeedModulus;
    if (word < 0) word += kSeedModulus;
    state[i] = uint32_t(word);
  }
  // r[31..33] are r[0..2] again, so they already sit in the ring, and the
  // first word computed is r[34] = r[31] + r[3], in r[3]'s place.
  next = kShortLag;
  for (int i = 0; i < kDiscarded; ++i) Step();
}

int Rand() { return int(Step()); }
