// Pilot controls: the user's keyboard and joystick steering the entity
// whose useinput is set. Comes with the input-device work; until then the
// stage changes nothing.
#include "Things.h"

void PilotControls(entity_t *) {}
