// 4x4 matrices (row vectors, translation in row 3), table-driven rotations
// and the point transform. Angles are in table steps (32768 to the turn).
#pragma once
#include "compat/glide.h"

typedef float Matrix[4][4];

// Rotations about x, y and z; the angle is truncated to a table index.
void MatMakeXRot(Matrix m, float radians);
void MatMakeYRot(Matrix m, float radians);
void MatMakeZRot(Matrix m, float radians);
void MatMakeIdent(Matrix m);
// result = m . n; result may be m or n.
void MatMultMat(Matrix m, Matrix n, Matrix result);
// Transforms v's position by m into result (which may be v); every other
// field passes through unchanged.
void PointMatMult(GrVertex *result, GrVertex *v, Matrix m);
