// The runner's world dump: list positions from 1 for the links, "-" for
// none or for an entity off the list, and the light switch as 0 or 1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../entity_support.h"
#include "../land_support.h"
#include "tools/world_dump.h"

namespace {

using namespace enttest;

// Compares the whole text DumpWorld prints for a two-entity list and the camera with an exact
// expected string. The entities are locals linked into the global list, and the camera is the real
// global, so the test saves it first and undoes every link before the locals go out of scope. The
// stray entity is never appended, which is why the ship's enemy prints as "-".
TEST(WorldDump, LinksAsListPositionsAndTheCameraLast) {
  Head = Tail = nullptr;
  entity_t ship(1, 2.5f, -3.25f), shot(4, 5, 6), stray;
  ship.lwon = new char[16];
  std::strcpy(ship.lwon, "enemy1.lwo");
  ship.movetype = 1, ship.flag = 5, ship.locid = 7, ship.Enemy = &stray;
  shot.movetype = 3, shot.Owner = &ship, shot.Enemy = &shot, shot.light = 9, shot.die = 1;
  // 3.0625 is exact in binary and lies halfway between two three-digit results, so it prints as
  // 3.062, rounded to the even digit.
  shot.thinktime = 3.0625;
  // The order of these two calls fixes the positions: ship is 1 and shot is 2, hence enemy=2
  // owner=1 on the shot's line.
  AppendEntity(&ship);
  AppendEntity(&shot);
  // The camera's fields the dump shows, set for the test and put back after.
  struct CameraView {
    // Both the braces in view and the literal passed to set fill these members by position, so
    // their order must stay the same in all three.
    int flag;
    float x, y, z, yaw, pitch, dyaw, dpitch;
    entity_t *next, *prev;
  };
  auto view = [] {
    return CameraView{Camera.flag, Camera.x,    Camera.y,      Camera.z,    Camera.yaw,
                      Camera.pitch, Camera.dyaw, Camera.dpitch, Camera.next, Camera.prev};
  };
  auto set = [](const CameraView &c) {
    Camera.flag = c.flag, Camera.x = c.x, Camera.y = c.y, Camera.z = c.z, Camera.yaw = c.yaw;
    Camera.pitch = c.pitch, Camera.dyaw = c.dyaw, Camera.dpitch = c.dpitch;
    Camera.next = c.next, Camera.prev = c.prev;
  };
  const CameraView saved = view();
  set({2, 1, 2, 3, 4, 5, 6.5f, -7, &shot, nullptr});

  testing::internal::CaptureStdout();
  DumpWorld(12);
  std::string out = testing::internal::GetCapturedStdout();
  set(saved);
  Head = Tail = nullptr;
  ship.prev = ship.next = shot.prev = shot.next = nullptr;

  EXPECT_EQ(out,
            "entity 1 enemy1.lwo movetype=1 flag=5 useinput=0 x=1.000 y=2.500 z=-3.250 yaw=0.000 "
            "pitch=0.000 roll=0.000 dx=0.000 dy=0.000 dz=0.000 locid=7 light=0 enemy=- owner=- "
            "die=0 thinktime=0.000\n"
            "entity 2 - movetype=3 flag=0 useinput=0 x=4.000 y=5.000 z=6.000 yaw=0.000 "
            "pitch=0.000 roll=0.000 dx=0.000 dy=0.000 dz=0.000 locid=0 light=1 enemy=2 owner=1 "
            "die=1 thinktime=3.062\n"
            "camera flag=2 x=1.000 y=2.000 z=3.000 yaw=4.000 pitch=5.000 dyaw=6.500 "
            "dpitch=-7.000 next=2 prev=-\n"
            "end 12\n");
}

}  // namespace
