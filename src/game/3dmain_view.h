// The picture the game draws into, set up at start (3dmain.cpp): its size
// and centre in pixels, its aspect, and the field of view.
#pragma once

extern float wWidth, wHeight, wHWidth, wHHeight, aspect;
extern float alpha, gfov;
