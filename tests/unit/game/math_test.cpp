#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "game/math3d.h"
#include "game/trigs.h"

namespace {

struct Tables : ::testing::Test {
  static void SetUpTestSuite() { initTrigs(); }
};

TEST_F(Tables, QuarterTurnsAreNotExactZeros) {
  EXPECT_EQ(Cos[0], 1.0f);
  EXPECT_EQ(Sin[0], 0.0f);
  EXPECT_EQ(Sin[8192], 1.0f);
  EXPECT_LT(Cos[8192], 0.0f);
  EXPECT_NEAR(Cos[8192], -4.37e-8f, 1e-9f);
  EXPECT_EQ(Cos[16384], -1.0f);
  EXPECT_LT(Sin[16384], 0.0f);
  EXPECT_EQ(Cos[2048], float(std::cos(6.2831855f * 2048.0 / 32768.0)));
  EXPECT_EQ(Sin[2048], float(std::sin(6.2831855f * 2048.0 / 32768.0)));
}

TEST_F(Tables, BuildersMatchTheirTables) {
  Matrix m;
  for (float a : {0.0f, 100.99f, 8192.0f, 32767.9f}) {
    int k = int(a);  // truncated, never rounded
    float c = Cos[k], s = Sin[k];
    MatMakeXRot(m, a);
    const float x[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    MatMakeYRot(m, a);
    const float y[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    Matrix mz;
    MatMakeZRot(mz, a);
    const float z[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix mx;
    MatMakeXRot(mx, a);
    for (int i = 0; i < 16; i++) {
      EXPECT_EQ(mx[i / 4][i % 4], x[i]) << "X " << a << " " << i;
      EXPECT_EQ(m[i / 4][i % 4], y[i]) << "Y " << a << " " << i;
      EXPECT_EQ(mz[i / 4][i % 4], z[i]) << "Z " << a << " " << i;
    }
  }
  MatMakeYRot(m, 0);
  Matrix id;
  MatMakeIdent(id);
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i / 4][i % 4], id[i / 4][i % 4]);
}

TEST_F(Tables, ProductIsLeftTimesRight) {
  // Two shears that do not commute: A adds 2x to y, B adds 3y to x.
  // Worked by hand: A.B = [[7,2],[3,1]] in the upper left, B.A = [[1,2],[3,7]].
  Matrix a, b, ab;
  MatMakeIdent(a);
  MatMakeIdent(b);
  a[0][1] = 2;
  b[1][0] = 3;
  a[3][1] = 5;  // A's translation (0, 5) then goes through B: (15, 5)
  MatMultMat(a, b, ab);
  const float want[16] = {7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 15, 5, 0, 1};
  for (int i = 0; i < 16; i++) EXPECT_EQ(ab[i / 4][i % 4], want[i]) << "element " << i;

  // With row vectors, p.(A.B) applies A first: a point moved by (5, -7, 11)
  // and then turned a quarter about y (+z toward +x) ends at (11, -7, -5).
  Matrix t, y, ty;
  MatMakeIdent(t);
  t[3][0] = 5, t[3][1] = -7, t[3][2] = 11;
  MatMakeYRot(y, 8192);
  MatMultMat(t, y, ty);
  GrVertex origin{}, out;
  PointMatMult(&out, &origin, ty);
  EXPECT_NEAR(out.x, 11, 1e-5);
  EXPECT_NEAR(out.y, -7, 1e-5);
  EXPECT_NEAR(out.z, -5, 1e-5);
}

TEST_F(Tables, ProductsInPlaceEqualSeparateOutput) {
  Matrix a, b, sep, left, right;
  MatMakeXRot(a, 1234);
  MatMakeZRot(b, 20000);
  a[3][0] = 5, a[3][1] = -7, a[3][2] = 11;
  MatMultMat(a, b, sep);
  std::memcpy(left, b, sizeof b);
  MatMultMat(a, left, left);  // pre-multiply in place
  std::memcpy(right, a, sizeof a);
  MatMultMat(right, b, right);  // post-multiply in place
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(left[i / 4][i % 4], sep[i / 4][i % 4]);
    EXPECT_EQ(right[i / 4][i % 4], sep[i / 4][i % 4]);
  }
}

TEST_F(Tables, PointTransformKeepsOtherFieldsAndWorksInPlace) {
  Matrix m;
  MatMakeYRot(m, 8192);  // +z turns toward +x
  m[3][0] = 10, m[3][1] = 20, m[3][2] = 30;
  GrVertex v{};
  v.z = 100;
  v.r = 1, v.g = 2, v.b = 3, v.a = 4, v.oow = 0.5f, v.ooz = 0.25f;
  PointMatMult(&v, &v, m);
  EXPECT_NEAR(v.x, 110, 1e-3);
  EXPECT_NEAR(v.y, 20, 1e-3);
  EXPECT_NEAR(v.z, 30, 1e-3);
  EXPECT_EQ(v.r, 1);
  EXPECT_EQ(v.a, 4);
  EXPECT_EQ(v.oow, 0.5f);
  EXPECT_EQ(v.ooz, 0.25f);
  GrVertex origin{}, out;
  PointMatMult(&out, &origin, m);
  EXPECT_EQ(out.x, 10);
  EXPECT_EQ(out.y, 20);
  EXPECT_EQ(out.z, 30);
}

// The wrap as the game first did it, one turn at a time: the reference for
// every angle at which it ends (below 2^39, where each turn is exact).
float WrapByTurns(float a) {
  while (a < 0) a += 32768;
  while (a >= 32768) a -= 32768;
  return a;
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float Wrapped(float a) {
  WrapAngle(a);
  return a;
}

// Bit for bit, signed zeros included: the edges of a turn and the floats
// next to them, tiny negatives whose last turn rounds up to a whole one,
// and a spread of every size up to 2^30 of either sign.
TEST(WrapAngle, GivesTheTurnByTurnResultBitForBit) {
  std::vector<float> angles = {0.0f, -0.0f, 1e-45f, -1e-45f, -1e-30f, -1e-10f, -0.001f,
                               16384, -16384, 32767.998f, -32767.998f, 1e7f, -1e7f};
  for (int turns = -64; turns <= 64; turns++) {
    float a = 32768.0f * float(turns);
    for (int k = 0; k < 4; k++, a = std::nextafter(a, -INFINITY)) angles.push_back(a);
    a = 32768.0f * float(turns);
    for (int k = 0; k < 4; k++, a = std::nextafter(a, INFINITY)) angles.push_back(a);
  }
  std::mt19937 rng(27);
  std::uniform_int_distribution<int> exponent(-149, 30);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  for (int i = 0; i < 100000; i++)
    angles.push_back(std::ldexp(mantissa(rng), exponent(rng)) * (i % 2 ? -1.0f : 1.0f));
  for (float a : angles) ASSERT_EQ(Bits(Wrapped(a)), Bits(WrapByTurns(a))) << a;
}

// Where a turn no longer changes the float the wrap still ends: such an
// angle is a whole number of turns, and one that is no number or infinite
// has no place on the circle; all of them give +0.
TEST(WrapAngle, HugeAndNonFiniteAnglesGiveZero) {
  for (float a : {0x1p39f, 1e12f, -1e12f, 0x1.fffffep45f, FLT_MAX, -FLT_MAX, INFINITY, -INFINITY, NAN})
    EXPECT_EQ(Bits(Wrapped(a)), Bits(0.0f)) << a;
}

}  // namespace
