/*
 * Builds rotation matrices from the Cos and Sin tables and applies them to points. Points are row
 * vectors, so in a product m . n the rotation m acts first and n second.
 */
#include "game/math3d.h"

#include <cstring>

#include "game/trigs.h"

// Angles outside [0, 32768) never occur (every writer wraps them); should
// one arrive, it is wrapped rather than read past the table.
static int tableIndex(float angle) {
  int k = int(angle);
  k %= TRIG_STEPS;
  // In C++ the remainder keeps the sign of k, so -1 stays -1 and becomes TRIG_STEPS - 1 here.
  return k < 0 ? k + TRIG_STEPS : k;
}

static void setRows(Matrix m, float a0, float a1, float a2, float b0, float b1, float b2, float c0,
                    float c1, float c2) {
  const float v[16] = {a0, a1, a2, 0, b0, b1, b2, 0, c0, c1, c2, 0, 0, 0, 0, 1};
  std::memcpy(m, v, sizeof v);
}

void MatMakeXRot(Matrix m, float radians) {
  int k = tableIndex(radians);
  float c = Cos[k], s = Sin[k];
  setRows(m, 1, 0, 0, 0, c, s, 0, -s, c);
}

void MatMakeYRot(Matrix m, float radians) {
  int k = tableIndex(radians);
  float c = Cos[k], s = Sin[k];
  // A positive angle turns +z toward +x: the point (0, 0, 1) becomes (s, 0, c).
  setRows(m, c, 0, -s, 0, 1, 0, s, 0, c);
}

void MatMakeZRot(Matrix m, float radians) {
  int k = tableIndex(radians);
  float c = Cos[k], s = Sin[k];
  setRows(m, c, s, 0, -s, c, 0, 0, 0, 1);
}

void MatMakeIdent(Matrix m) { setRows(m, 1, 0, 0, 0, 1, 0, 0, 0, 1); }

void MatMultMat(Matrix m, Matrix n, Matrix result) {
  // The sums go to a local matrix because result may share storage with m or n, whose elements are
  // read until the last sum.
  Matrix t;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      float sum = 0;
      for (int k = 0; k < 4; k++) sum += m[i][k] * n[k][j];
      t[i][j] = sum;
    }
  std::memcpy(result, t, sizeof t);
}

void PointMatMult(GrVertex *result, GrVertex *v, Matrix m) {
  GrVertex t = *v;
  t.x = v->x * m[0][0] + v->y * m[1][0] + v->z * m[2][0] + m[3][0];
  t.y = v->x * m[0][1] + v->y * m[1][1] + v->z * m[2][1] + m[3][1];
  t.z = v->x * m[0][2] + v->y * m[1][2] + v->z * m[2][2] + m[3][2];
  *result = t;
}
