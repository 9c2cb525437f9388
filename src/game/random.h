#pragma once

// The game's pseudo-random numbers: one sequence for a given seed, whatever
// C library the program is built with. It is the sequence the GNU C
// library's rand() gives after srand() with the same seed (its additive
// feedback generator on the default 128-byte state), which the game drew
// from before it had its own, so worlds made from a seed stay as they were.

// The largest value Rand() returns: 2^31 - 1.
constexpr int kRandMax = 2147483647;

// Starts the sequence for `seed`; seed 0 gives the sequence of seed 1.
void SeedRand(unsigned seed);
// The next value of the sequence, in [0, kRandMax].
int Rand();
