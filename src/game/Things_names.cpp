// The console's names for the entities, and its lines for the hits of
// the craft the user pilots.
#include "game/Things_names.h"

#include <string>
#include <utility>

#include "game/winstuff.h"

namespace {

// The player's own ship is the list's first ship.
bool PlayersShip(const entity_t *e) {
  for (const entity_t *s = Head; s; s = s->next)
    if (s->movetype == kMoveShip) return s == e;
  return false;
}

// e's place (from 1) among the entities of its kind in the list and how
// many there are; for ships the player's own is left out of both.
struct Place {
  int number = 0, count = 0;
};

Place PlaceOf(const entity_t *e) {
  Place p;
  for (const entity_t *o = Head; o; o = o->next) {
    if (o->movetype != e->movetype || PlayersShip(o)) continue;
    p.count++;
    if (o == e) p.number = p.count;
  }
  return p;
}

std::string Numbered(const char *kind, const entity_t *e, bool withCount) {
  const Place p = PlaceOf(e);
  if (p.count <= 1 || p.number == 0) return std::string("the ") + kind;
  std::string name = std::string(kind) + " " + std::to_string(p.number);
  if (withCount) name += " of " + std::to_string(p.count);
  return name;
}

// The other side of a hit line. The player's own ship, while the user
// pilots another craft, is not "your ship" there: that is the one piloted.
std::string Opponent(const entity_t *e) {
  return PlayersShip(e) && !e->useinput ? "the ship you started in" : NameOf(e, false);
}

// The piloted craft as the start of a hit line.
const char *Yours(const entity_t *e) { return e->movetype == kMoveTank ? "Your tank" : "Your ship"; }

void Report(const std::string &line) { Print(line.c_str()); }

}  // namespace

std::string NameOf(const entity_t *e, bool withCount) {
  if (!e) return "nothing";
  switch (e->movetype) {
    case kMoveShip: return PlayersShip(e) ? "your ship" : Numbered("enemy ship", e, withCount);
    case kMoveTank: return Numbered("tank", e, withCount);
    case kMoveShot: return "the laser shot";
    case kMovePiece: return e->light ? "the explosion light" : "the wreck";
    default: return "the object";
  }
}

void ReportShotHit(const entity_t *shot, const entity_t *victim) {
  const entity_t *shooter = shot->Owner;
  if (shooter && shooter->useinput)
    Report(std::string(Yours(shooter)) + " hit " + Opponent(victim));
  else if (victim->useinput)
    Report(std::string(Yours(victim)) + " was hit by " + (shooter ? Opponent(shooter) : "a laser shot"));
}

void ReportRam(const entity_t *a, const entity_t *b) {
  if (b->useinput && !a->useinput) std::swap(a, b);
  if (a->useinput) Report(std::string(Yours(a)) + " collided with " + Opponent(b));
}
