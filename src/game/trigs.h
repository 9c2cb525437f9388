// Sine and cosine tables: the program's angle unit is 1/32768 of a turn.
#pragma once

#define TRIG_STEPS 32768

// One degree in table steps.
constexpr float kDeg = 32768.0f / 360.0f;

extern float Cos[TRIG_STEPS];
extern float Sin[TRIG_STEPS];

// Fills Cos and Sin; returns 1. Called once at start-up.
int initTrigs(void);

// Brings an angle into [0, 32768) by whole turns. An angle that is no
// number or infinite has no place on the circle and becomes 0.
void WrapAngle(float &a);
