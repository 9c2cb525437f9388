// The loader when memory runs out: every array it makes, in turn, is
// refused, and the model must stay one the renderer can walk (and, in the
// sanitizer build, nothing may leak).
#include <gtest/gtest.h>

#include <new>

#include "../lwo_support.h"
#include "../nothrow_refusal.h"

namespace {

using namespace lwotest;

// Refuses the loader's array allocation numbered n (from 1) while alive.
struct Refused {
  explicit Refused(int n) { nothrow_refusal::arrayCount = 0, nothrow_refusal::refuseArrayAt = n; }
  ~Refused() { nothrow_refusal::refuseArrayAt = 0; }
  bool happened() const { return nothrow_refusal::arrayCount >= nothrow_refusal::refuseArrayAt; }
};

Bytes TwoSurfaceFile() {
  Lwob f;
  f.chunk("SRFS", Names({"Hull", "Glass"}));
  f.chunk("PNTS", Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  f.chunk("POLS", Polygons({{{0, 1, 2}, 1}, {{0, 2, 3}, 2}, {{3, 2, 1, 0}, 1}}));
  f.chunk("SURF", Surface("Glass", {Colr(1, 2, 3, 0)}));
  return f.bytes();
}

TEST(LoaderOutOfMemory, ReadingAFile) {
  const Bytes b = TwoSurfaceFile();
  int refused = 0;
  for (int n = 1;; n++) {
    entity_t e;
    Refused r(n);
    Load(e, b);
    if (!r.happened()) break;
    refused++;
    ExpectConsistent(e);
    // A refusal costs what depends on it, never more than that.
    EXPECT_LT(e.NumVerts + e.NumTris + e.NumSurfs, 4 + 3 + 2) << n;
  }
  EXPECT_EQ(refused, 9);  // points, light, polygons, three index lists, surfaces, two names
}

TEST(LoaderOutOfMemory, CopyingAModel) {
  entity_t from;
  Load(from, TwoSurfaceFile());
  ASSERT_EQ(from.NumTris, 3);
  int refused = 0;
  for (int n = 1;; n++) {
    entity_t to;
    Refused r(n);
    CopyModel(&to, &from);
    if (!r.happened()) {
      EXPECT_EQ(to.NumTris, 3);
      break;
    }
    refused++;
    // The copy is all or nothing.
    ExpectConsistent(to);
    EXPECT_EQ(to.NumVerts + to.NumTris + to.NumSurfs, 0) << n;
  }
  EXPECT_EQ(refused, 9);
}

}  // namespace
