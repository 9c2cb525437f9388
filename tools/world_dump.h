// The world as text: one line per list entity, then the camera, for tests
// and for people following what the entities do.
#pragma once
#include "game/Things.h"

// Position of e in the list from Head, 1-based; 0 when it is not on it.
int ListPosition(const entity_t *e);

// Prints the list and the camera on standard output, closed by "end FRAME".
void DumpWorld(int frame);
