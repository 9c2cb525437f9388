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
