// skyvex-maths: the C library's sin, cos, atan and asin over the inputs the
// game gives them, one line per function: its name, the number of inputs,
// a hash of the values the game keeps (game=) and one of the library's
// own results (libm=). The desktop build and the browser build must print
// the same game= hashes, or the same seed grows another world there; the
// libm= hashes show whether the libraries agree to the last bit.
//
// sin, cos: the trig tables' 32768 angles, kept as floats (initTrigs).
// atan: float ratios n / m (the autopilot's heading), here 2^22 floats of
// every sign and exponent; asin: p / u clamped to [-1, 1] (its climb),
// 2^22 floats there; both kept as floats of the angle in table steps.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kSamples = 1 << 22;
// Radians to table steps, as the autopilot has it (Things_auto.cpp).
const double kRadToSteps = 32768 / 6.2831855;

struct Hash {
  uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  void add(uint64_t bits) {
    for (int i = 0; i < 8; i++) {
      h ^= (bits >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
};

// One function's two hashes.
struct Table {
  Hash game, libm;
  void add(double result, float kept) {
    uint64_t r;
    uint32_t k;
    std::memcpy(&r, &result, sizeof r);
    std::memcpy(&k, &kept, sizeof k);
    libm.add(r);
    game.add(k);
  }
};

// A float from 32 bits, NaN and the infinities left out (the game's ratios
// of finite, non-zero distances are neither).
float floatOf(uint32_t bits) {
  float f;
  if ((bits & 0x7F800000u) == 0x7F800000u) bits &= 0xFF7FFFFFu;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

uint32_t g_state = 2463534242u;  // xorshift32: the same inputs on every build
uint32_t next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 17;
  g_state ^= g_state << 5;
  return g_state;
}

void report(const char *name, int n, const Table &t) {
  std::printf("%s %d game=%016llx libm=%016llx\n", name, n, static_cast<unsigned long long>(t.game.h),
              static_cast<unsigned long long>(t.libm.h));
}

}  // namespace

int main() {
  Table s, c, at, as;
  for (int i = 0; i < 32768; i++) {
    const double a = double(i) * double(6.2831855f) / 32768.0;
    const double sa = std::sin(a), ca = std::cos(a);
    s.add(sa, float(sa));
    c.add(ca, float(ca));
  }
  report("sin", 32768, s);
  report("cos", 32768, c);
  for (int i = 0; i < kSamples; i++) {
    const double r = std::atan(double(floatOf(next())));
    at.add(r, float(r * kRadToSteps));
  }
  report("atan", kSamples, at);
  for (int i = 0; i < kSamples; i++) {
    // Half of every exponent below 2 (clamped to 1 above it), half even
    // across [-1, 1].
    const float x = i % 2 ? floatOf(next() & 0xBF7FFFFFu) : float(int32_t(next())) / 2147483648.0f;
    const double r = std::asin(std::fmax(-1.0, std::fmin(1.0, double(x))));
    as.add(r, float(r * kRadToSteps));
  }
  report("asin", kSamples, as);
  return 0;
}
