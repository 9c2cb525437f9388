// The game's generator against values the GNU C library's rand() gave
// after srand() with the same seeds: the first values, and values far
// along, where a wrong lag or a wrong start shows however small.
#include <gtest/gtest.h>

#include "game/random.h"

namespace {

struct Row {
  unsigned seed;
  int first[3];   // the 1st, 2nd and 3rd values
  int at10000;    // the 10,000th
  int atMillion;  // the 1,000,000th
};

// 0 is taken as 1; 2^31 - 1 makes every seeding word after the first 0;
// 2^31 and 2^32 - 1 start the seeding chain from a negative number.
const Row kRows[] = {
    {0u, {1804289383, 846930886, 1681692777}, 1908609430, 429357853},
    {1u, {1804289383, 846930886, 1681692777}, 1908609430, 429357853},
    {7u, {1045618677, 1863967299, 1272579899}, 287199247, 185062269},
    {23u, {1562469902, 1039845534, 2025653534}, 1684211608, 1854850803},
    {2147483647u, {1065668062, 2142264300, 1066566375}, 1070115311, 2070068422},
    {2147483648u, {1336741213, 1210407648, 1447044896}, 30485069, 1026566857},
    {4294967295u, {254925627, 1205188300, 366127624}, 1100600380, 949151631},
};

TEST(Random, GivesTheCLibrarySequenceForEachSeed) {
  for (const Row &row : kRows) {
    SCOPED_TRACE(row.seed);
    SeedRand(row.seed);
    int got[3] = {Rand(), Rand(), Rand()};
    EXPECT_EQ(got[0], row.first[0]);
    EXPECT_EQ(got[1], row.first[1]);
    EXPECT_EQ(got[2], row.first[2]);
    int v = 0;
    for (int i = 4; i <= 10000; ++i) v = Rand();
    EXPECT_EQ(v, row.at10000);
    for (int i = 10001; i <= 1000000; ++i) v = Rand();
    EXPECT_EQ(v, row.atMillion);
  }
}

}  // namespace
