// How the console names the entities: in the camera lines ("Camera
// follows enemy ship 3 of 5") and the hit lines ("Your ship hit enemy
// ship 3").
#pragma once
#include <string>

#include "game/Things.h"

// The player's own ship (the list's first ship: the world starts with it
// at the head, and ships are never removed, only put back elsewhere) is
// "your ship". The other ships are "enemy ship K", the tanks "tank K",
// K counting from 1 in list order among the enemy ships or among the
// tanks; ships and tanks are never removed, so K stays the same all run.
// withCount adds how many there are ("enemy ship 3 of 5"); a kind the
// list holds only one of is "the enemy ship" or "the tank". Shots and
// pieces come and go and get no number: "the laser shot", "the wreck",
// "the explosion light". Null is "nothing".
std::string NameOf(const entity_t *e, bool withCount);

// The console's line when an entity the user pilots (useinput set) hits
// or is hit: "Your ship hit enemy ship 3", "Your tank was hit by enemy
// ship 2", "Your ship collided with enemy ship 1". Nothing when neither side
// is piloted. The player's own ship, when another craft is piloted, is
// "the ship you started in" there; a shot whose shooter has gone is "a
// laser shot".
void ReportShotHit(const entity_t *shot, const entity_t *victim);
void ReportRam(const entity_t *a, const entity_t *b);
