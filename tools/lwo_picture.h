// Pictures of a loaded model through our rasteriser, for the model
// inspector: how the model looks to someone making it, and how it looks
// in the game from the chase camera.
#pragma once
#include "game/Things.h"
#include "raster/raster.h"

enum class LwoView {
  quarter,  // from ahead, to the right and above, framed to fit, shaded by a fixed light
  chase,    // from 168 units straight behind, level, in the game's unlit colours
};

// Draws e's model (as loaded: nose toward +z) into a surface of w x h
// pixels. Polygons are drawn as the game draws them: fans from the first
// corner, a fan abandoned at a triangle that faces away.
void DrawModelPicture(const entity_t &e, LwoView view, int w, int h, RasterSurface &s);
