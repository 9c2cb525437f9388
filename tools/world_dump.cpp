/*
 * Walks the list from Head and prints pointers between entities as list positions, so the text
 * holds no raw addresses.
 */
#include "world_dump.h"

#include <cstdio>

int ListPosition(const entity_t *e) {
  int n = 1;
  // Only compares addresses and never reads through e, so a pointer to something off the list just
  // yields 0.
  for (const entity_t *p = Head; p; p = p->next, n++)
    if (p == e) return n;
  return 0;
}

// A list position as text, "-" for none.
static const char *Position(const entity_t *e, char (&buf)[16]) {
  // Null and off-list pointers both end up as 0, so they print alike.
  int n = e ? ListPosition(e) : 0;
  if (n == 0) return "-";
  std::snprintf(buf, sizeof buf, "%d", n);
  return buf;
}

void DumpWorld(int frame) {
  // Each pointer needs its own buffer, because printf reads the strings after all Position calls
  // have returned.
  char enemy[16], owner[16], next[16], prev[16];
  int n = 1;
  for (const entity_t *e = Head; e; e = e->next, n++)
    std::printf(
        "entity %d %s movetype=%d flag=%d useinput=%d x=%.3f y=%.3f z=%.3f yaw=%.3f pitch=%.3f "
        "roll=%.3f dx=%.3f dy=%.3f dz=%.3f locid=%d light=%d enemy=%s owner=%s die=%d "
        "thinktime=%.3f\n",
        n, e->lwon ? e->lwon : "-", e->movetype, e->flag, e->useinput, e->x, e->y, e->z, e->yaw,
        e->pitch, e->roll, e->dx, e->dy, e->dz, e->locid, e->light ? 1 : 0,
        Position(e->Enemy, enemy), Position(e->Owner, owner), e->die, e->thinktime);
  std::printf(
      "camera flag=%d x=%.3f y=%.3f z=%.3f yaw=%.3f pitch=%.3f dyaw=%.3f dpitch=%.3f next=%s "
      "prev=%s\n",
      Camera.flag, Camera.x, Camera.y, Camera.z, Camera.yaw, Camera.pitch, Camera.dyaw,
      Camera.dpitch, Position(Camera.next, next), Position(Camera.prev, prev));
  std::printf("end %d\n", frame);
  // Pushes the finished frame out at once, even when stdout is a fully buffered pipe.
  std::fflush(stdout);
}
