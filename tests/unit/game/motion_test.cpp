// The motion step: motion models, wraps, braking, the altitude clamp and
// the camera rigs, including what they follow when targets go away.
#include <cmath>

#include "game/3dmain.h"
#include "../world_support.h"

namespace {

using worldtest::World;

struct Motion : World {};

// Turn rates of the three motion models: (movetype, roll, dyaw, dpitch)
// give yaw and pitch rates per second.
TEST_F(Motion, TurnRatesOfEachModel) {
  struct Row {
    int movetype;
    float roll, dyaw, dpitch;
    float yawRate, pitchRate;
  } rows[] = {
      {2, 0, 100, 0, 200, 0},        // ground vehicle: yaw doubled at zero roll
      {2, 0, 0, 40, 0, 40},          // but not pitch
      {2, 8192, 100, 50, 100 - 50, 100},
      {1, 0, 100, 0, 200, 0},        // flying craft
      {1, 0, 0, 40, 0, 80},
      {1, 8192, 100, 0, 100, 100},   // a quarter roll turns yaw into pitch
      {1, 8192, 100, 50, 100 - 50, 50 + 100},
      {3, 8192, 100, 50, 100, 50},   // general model: rates as they stand
  };
  for (const Row &r : rows) {
    entity_t *e = Add(r.movetype, 0, 12000, 900, 12000);
    e->yaw = 1000, e->pitch = 1000, e->roll = r.roll;
    e->dyaw = r.dyaw, e->dpitch = r.dpitch;
    dt = 0.5;
    Step(e);
    SCOPED_TRACE(testing::Message() << "movetype " << r.movetype << " roll " << r.roll
                                    << " dpitch " << r.dpitch);
    EXPECT_NEAR(e->yaw, 1000 + r.yawRate * 0.5f, 0.01);
    EXPECT_NEAR(e->pitch, 1000 + r.pitchRate * 0.5f, 0.01);
    delete e;
  }
}

// Where one second of motion takes an entity; the velocity is also left
// in redx, redy, redz.
TEST_F(Motion, VelocityFollowsHeadingAndPitch) {
  struct Row {
    int movetype;
    float yaw, pitch, dx, dy, dz;
    float mx, my, mz;  // expected movement
  } rows[] = {
      {1, 0, 0, 0, 0, 100, 0, 0, 100},         // yaw 0 faces +z
      {1, 8192, 0, 0, 0, 100, 100, 0, 0},      // a quarter turn faces +x
      {1, 0, 0, 100, 0, 0, 100, 0, 0},         // dx is sideways, +x at yaw 0
      {1, 8192, 0, 100, 0, 0, 0, 0, -100},
      {1, 0, 4096, 0, 0, 100, 0, -70.71f, 70.71f},  // positive pitch: nose down
      {1, 0, 4096, 0, 100, 0, 0, 70.71f, 70.71f},   // dy is up in the own frame
      {3, 16384, 28672, 0, 0, 100, 0, 70.71f, -70.71f},
      {2, 8192, 4096, 0, 0, 100, 100, 0, 0},   // a tank's path ignores pitch
      {2, 0, 0, 0, 30, 0, 0, 30, 0},
  };
  for (const Row &r : rows) {
    entity_t *e = Add(r.movetype, 0, 12000, 600, 12000);
    e->yaw = r.yaw, e->pitch = r.pitch;
    e->dx = r.dx, e->dy = r.dy, e->dz = r.dz;
    dt = 1;
    Step(e);
    SCOPED_TRACE(testing::Message() << "movetype " << r.movetype << " yaw " << r.yaw << " pitch "
                                    << r.pitch);
    EXPECT_NEAR(e->x - 12000, r.mx, 0.05);
    EXPECT_NEAR(e->y - 600, r.my, 0.05);
    EXPECT_NEAR(e->z - 12000, r.mz, 0.05);
    EXPECT_NEAR(e->redx, r.mx, 0.05);
    EXPECT_NEAR(e->redy, r.my, 0.05);
    EXPECT_NEAR(e->redz, r.mz, 0.05);
    EXPECT_EQ(e->ox, 12000);
    EXPECT_EQ(e->oy, 600);
    delete e;
  }
}

TEST_F(Motion, AnglesWrapIntoOneTurn) {
  entity_t *e = Add(3, 0, 12000, 600, 12000);
  e->yaw = 32767, e->dyaw = 1;      // reaches exactly 32768
  e->pitch = 0, e->dpitch = -1;     // reaches -1
  e->roll = 100, e->droll = -65636;  // two turns below zero
  dt = 1;
  Step(e);
  EXPECT_EQ(e->yaw, 0);
  EXPECT_EQ(e->pitch, 32767);
  EXPECT_EQ(e->roll, 0);
}

// Braking of pieces: (dz, az) before the step give (dz, az) after it.
TEST_F(Motion, PiecesBrakeToAStandstill) {
  struct Row {
    float dz, az, dzAfter, azAfter;
  } rows[] = {
      {100, 0, 100 - 40 * 0.5f, -40},
      {-5, -40, 0, 0},
      {0, -40, -20, -40},  // exactly 0 keeps the last az for one more step
  };
  for (const Row &r : rows) {
    entity_t *e = Add(4, 0, 12000, 900, 12000);
    e->dz = r.dz, e->az = r.az;
    dt = 0.5;
    Step(e);
    EXPECT_EQ(e->dz, r.dzAfter) << "dz " << r.dz;
    EXPECT_EQ(e->az, r.azAfter) << "dz " << r.dz;
    delete e;
  }
  entity_t *ship = Add(1, 0, 12000, 900, 12000);
  ship->dz = 100;
  Step(ship);
  EXPECT_EQ(ship->az, 0);  // only pieces brake
}

TEST_F(Motion, AltitudeIsClampedExceptForTheChaseRig) {
  entity_t *up = Add(3, 0, 12000, 1020, 12000);
  up->dz = 100, up->pitch = 32768 - 4096;  // climbing
  entity_t *down = Add(0, 0, 12000, -250, 12000);
  down->dz = 100, down->pitch = 4096;
  dt = 1;
  Step(up);
  Step(down);
  EXPECT_EQ(up->y, 1024);
  EXPECT_EQ(down->y, -256);

  entity_t *ship = Add(1, 0, 12000, 1024, 12000);
  Camera.flag = 2;
  Camera.next = Camera.prev = ship;
  Camera.move();
  EXPECT_GT(Camera.y, 1024);
  EXPECT_EQ(Camy, Camera.y);
}

TEST_F(Motion, ChaseRigSitsBehindAndAboveAndEasesBack) {
  entity_t *ship = Add(1, 0, 5000, 500, 7000);
  ship->yaw = 8192;  // facing +x
  Camera.flag = 2;
  Camera.next = ship;
  Camera.dyaw = 10 * kDeg;  // looking 10 degrees off to one side
  Camera.iyaw = 0;
  Camera.move();
  // Offsets ease back by one degree per call, not per second.
  EXPECT_FLOAT_EQ(Camera.dyaw, 9 * kDeg);
  float yaw = 8192 + 9 * kDeg, pitch = 3 * kDeg;
  EXPECT_NEAR(Camera.yaw, yaw, 0.01);
  EXPECT_NEAR(Camera.pitch, pitch, 0.01);
  double a = yaw * 2 * M_PI / 32768, p = pitch * 2 * M_PI / 32768;
  EXPECT_NEAR(Camera.x, 5000 - 192 * std::cos(p) * std::sin(a), 0.05);
  EXPECT_NEAR(Camera.y, 500 + 192 * std::sin(p), 0.05);
  EXPECT_NEAR(Camera.z, 7000 - 192 * std::cos(p) * std::cos(a), 0.05);
  EXPECT_EQ(Camx, Camera.x);
  EXPECT_EQ(Camz, Camera.z);

  dt = 0.5;  // a slower frame recentres no faster
  Camera.move();
  EXPECT_FLOAT_EQ(Camera.dyaw, 8 * kDeg);

  // Within two degrees of the rest offset nothing moves; a pitch offset
  // past half a turn counts as negative.
  Camera.dyaw = 1.5f * kDeg;
  Camera.dpitch = 32768 - 5 * kDeg;
  Camera.ipitch = 0;
  Camera.move();
  EXPECT_FLOAT_EQ(Camera.dyaw, 1.5f * kDeg);
  EXPECT_NEAR(Camera.dpitch, -4 * kDeg, 0.01);
}

TEST_F(Motion, CockpitRigTakesTheTargetsPose) {
  entity_t *tank = Add(2, 0, 3000, 100, 4000);
  tank->yaw = 123, tank->pitch = 456, tank->roll = 789;
  Camera.flag = 3;
  Camera.next = tank;
  Camera.move();
  EXPECT_EQ(Camera.x, 3000);
  EXPECT_EQ(Camera.y, 100);
  EXPECT_EQ(Camera.z, 4000);
  EXPECT_EQ(Camera.yaw, 123);
  EXPECT_EQ(Camera.pitch, 456);
  EXPECT_EQ(Camera.roll, 789);
  EXPECT_EQ(Camy, 100);
}

// The camera never reads a deleted entity: whatever goes away in the move
// pass, in either view, the camera ends up on a live entity of the list.
// With neither its target nor the one before left, it follows the head.
TEST_F(Motion, CameraTargetSurvivesEveryWayOfLosingIt) {
  enum Loss { TargetDies, TargetExpires, PrevDiesFirst, TargetDiesFirst };
  for (int view : {2, 3}) {
    for (Loss loss : {TargetDies, TargetExpires, PrevDiesFirst, TargetDiesFirst}) {
      SCOPED_TRACE(testing::Message() << "view " << view << " loss " << loss);
      entity_t *ship = Add(1, 0, 12000, 900, 12000);
      Add(2, 0, 13000, 900, 12000);
      entity_t *prev = Add(4, 0, 14000, 900, 12000);
      entity_t *target = Add(4, 0, 15000, 900, 12000);
      entity_t *later = Add(4, 0, 16000, 900, 12000);
      Camera.flag = view;
      Camera.next = target;
      Camera.prev = prev;
      entity_t *expect = prev;
      switch (loss) {
        case TargetDies: target->die = 1; break;
        case TargetExpires: target->thinktime = GameTime - 1; break;
        case PrevDiesFirst: target->die = prev->die = 1, expect = ship; break;
        case TargetDiesFirst:
          // The rig falls back to an entity that goes later in the same pass.
          Camera.prev = later;
          target->die = later->die = 1, expect = ship;
          break;
      }
      MovePass();
      Camera.move();
      EXPECT_EQ(Camera.next, expect);
      EXPECT_TRUE(Camera.prev == nullptr || InList(Camera.prev));
      EXPECT_EQ(Camx, view == 3 ? expect->x : Camera.x);
      while (Head) delete Head;
    }
  }
  // The dying target is still in the list when the rig moves (marked by
  // the hit pass of the last frame): it hands over at once.
  entity_t *ship = Add(1, 0, 12000, 900, 12000);
  entity_t *shot = Add(3, 0, 13000, 900, 12000);
  shot->die = 1;
  Camera.flag = 2, Camera.next = shot, Camera.prev = ship;
  Camera.move();
  EXPECT_EQ(Camera.next, ship);
  while (Head) delete Head;
  // Nothing left at all: either rig stays where it is.
  for (int view : {2, 3}) {
    Camera.flag = view;
    Camera.next = Camera.prev = nullptr;
    Camera.x = 1, Camera.y = 2, Camera.z = 3;
    Camera.dz = -192;
    Camera.move();
    EXPECT_EQ(Camera.next, nullptr);
    EXPECT_EQ(Camera.z, 3);
    EXPECT_EQ(Camy, 2);
  }
}

// The camera-target keys and the automatic switch after the target and
// the one before it have both gone: each lands on a live entity.
TEST_F(Motion, TargetKeysAfterTheTargetHasGone) {
  for (int key : {int('N'), int('B'), 0}) {
    SCOPED_TRACE(testing::Message() << "key " << (key ? char(key) : '-'));
    entity_t *ship = Add(1, 0, 12000, 900, 12000);
    entity_t *tank = Add(2, 0, 13000, 900, 12000);
    entity_t *piece = Add(4, 0, 14000, 900, 12000);
    entity_t *shot = Add(3, 0, 15000, 900, 12000);
    piece->die = shot->die = 1;
    Camera.flag = 3;
    Camera.next = shot;
    Camera.prev = piece;
    MovePass();
    SwitchCam = key ? GameTime + 100 : GameTime - 1;
    if (key) keys[key] = 1;
    CameraTargetKeys();
    Camera.move();
    EXPECT_TRUE(Camera.next == ship || Camera.next == tank);
    EXPECT_TRUE(Camera.prev == nullptr || InList(Camera.prev));
    while (Head) delete Head;
  }
  SwitchCam = 60;
}

TEST_F(Motion, PausedStepIntegratesNothingButRigsStillFollow) {
  entity_t *ship = Add(1, 0, 12000, 900, 12000);
  ship->dz = 500, ship->dyaw = 300, ship->az = 10;
  Camera.flag = 2;
  Camera.next = ship;
  dt = 0;
  Step(ship);
  Camera.move();
  EXPECT_EQ(ship->x, 12000);
  EXPECT_EQ(ship->z, 12000);
  EXPECT_EQ(ship->yaw, 0);
  EXPECT_EQ(ship->dz, 500);
  EXPECT_NEAR(Camera.z, 12000 - 192 * std::cos(3 * M_PI / 180), 0.05);
}

}  // namespace
