// The autopilot of ships and tanks: target choice, steering toward the
// enemy's lead point, and firing. The motion step runs it; the two turn
// ladders are exposed for their tests.
#pragma once
#include "game/Things.h"

// The nearest ship or tank other than e becomes e's Enemy, measured to its
// lead point (its position plus one second of its motion); on a tie the
// first in list order stays. Leaves Enemy empty when there is none.
void AutoPickEnemy(entity_t *e);

// Steers e toward its Enemy (which must be set): turn rates, speed, the
// altitude band, the camera's look hint, and firing when in range.
void AutoSteer(entity_t *e);

// Heading ladder: for the yaw error err (own yaw minus target heading,
// table steps, in [-16384, 16384]) sets the turn rate and the speed factor
// of the first to last rule that holds; returns 1 when the error is small
// enough to snap onto the heading. With no rule holding both stay as given.
int YawLadder(float err, float *dyaw, float *speed);

// Pitch ladder of ships: the turn rate for the pitch error err; returns 1
// when the pitch snaps onto the target pitch.
int PitchLadder(float err, float *dpitch);
