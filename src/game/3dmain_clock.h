// The game's clock, kept by the frame loop (3dmain.cpp): startime and
// endtime are the frame clock (ms) at the statistics window's start and at
// this frame; dt2 is the window's length so far and dt3 the last window's,
// dt this frame's step and GameTime the steps' sum (seconds).
#pragma once
#include <cstdint>

extern double GameTime, dt, dt2, dt3;
extern uint32_t startime, endtime;
extern int paused;  // 1 while paused: the step is 0 and game time stands
