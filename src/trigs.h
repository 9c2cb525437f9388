// Sine and cosine tables: the program's angle unit is 1/32768 of a turn.
#pragma once

#define TRIG_STEPS 32768

extern float Cos[TRIG_STEPS];
extern float Sin[TRIG_STEPS];

// Fills Cos and Sin; returns 1. Called once at start-up.
int initTrigs(void);
