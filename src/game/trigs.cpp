#include "game/trigs.h"

#include <cmath>

float Cos[TRIG_STEPS];
float Sin[TRIG_STEPS];

int initTrigs(void) {
  for (int i = 0; i < TRIG_STEPS; i++) {
    // 2*pi rounded to float; the product and quotient below are exact.
    double a = double(i) * double(6.2831855f) / 32768.0;
    Cos[i] = float(std::cos(a));
    Sin[i] = float(std::sin(a));
  }
  return 1;
}

void WrapAngle(float &a) {
  if (!std::isfinite(a)) {
    a = 0;
    return;
  }
  // The remainder is exact and keeps a's sign: a less whole turns, the
  // value that adding or taking one turn at a time reaches. A negative one
  // then takes one turn more, rounded, as that last step is; a whole number
  // of turns below 0 leaves -0, which the turn brings to 32768 and so to 0.
  float r = std::fmod(a, 32768.0f);
  if (a < 0) {
    r += 32768;
    if (r >= 32768) r -= 32768;
  }
  a = r;
}
