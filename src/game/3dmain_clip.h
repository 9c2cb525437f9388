// The near-plane clipping of landscape triangles.
#pragma once

#include "compat/glide.h"
#include "game/math3d.h"

// Draws a landscape triangle that may reach behind the near plane Z = 1.
int MyDrawTriangleTooClose(GrVertex bad1, GrVertex bad2, GrVertex bad3, GrVertex old1,
                           GrVertex old2, GrVertex old3, Matrix rot, float x, float y, float z);
