// The frame loop's own steps: camera-target keys, option keys, the time
// step and the move pass's removal of dead entities.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/3dmain.h"
#include "backend/headless.h"
#include "game/winstuff.h"

namespace {

struct Loop : ::testing::Test {
  std::vector<entity_t *> list;

  // Builds a list of entities with the given movetypes, Head first.
  void make(std::vector<int> movetypes) {
    for (int mt : movetypes) {
      entity_t *e = new entity_t();
      e->setit(kSetMovetype, float(mt));
      e->setit(kSetFlag, kRoleHunt);
      AppendEntity(e);
      list.push_back(e);
    }
  }
  void press(int vk) {
    keys[vk] = 1;
    CameraTargetKeys();
  }
  void SetUp() override {
    std::memset(keys, 0, sizeof keys);
    Camera.next = Camera.prev = nullptr;
    Camera.flag = 2;
    GameTime = 0;
    SwitchCam = 60;
  }
  void TearDown() override {
    while (Head) delete Head;
  }
};

TEST_F(Loop, TargetKeysOnAnEmptyListChangeNothingAndDoNotCrash) {
  for (int vk : {'N', 'B', 'Y', 'V'}) press(vk);
  EXPECT_EQ(Camera.next, nullptr);
  for (int vk : {'N', 'B', 'Y', 'V'}) EXPECT_EQ(keys[vk], 0) << char(vk);  // one-shot
  EXPECT_EQ(Camera.flag, 3);
}

TEST_F(Loop, NextStepsThroughShipsAndTanksAndSkipsRuns) {
  make({1, 2, 3, 4, 1});  // ship, tank, shot, piece, ship
  Camera.next = list[0];
  press('N');
  EXPECT_EQ(Camera.next, list[1]);
  EXPECT_EQ(Camera.prev, list[0]);
  press('N');  // from a tank: whatever follows, the shot
  EXPECT_EQ(Camera.next, list[2]);
  press('N');  // from a shot to a piece: neither ship nor tank, back to the head
  EXPECT_EQ(Camera.next, list[0]);
  Camera.next = list[4];
  press('N');  // past the tail: the head
  EXPECT_EQ(Camera.next, list[0]);
  Camera.next = list[3];
  press('N');  // from a piece to a ship: kept
  EXPECT_EQ(Camera.next, list[4]);
}

TEST_F(Loop, TakeOverAndReleaseOnTheWayOut) {
  make({1, 2});
  Camera.next = list[0];
  Camera.iyaw = 7;
  press('Y');
  EXPECT_EQ(list[0]->flag, -1);
  EXPECT_EQ(list[0]->useinput, 1);
  EXPECT_EQ(Camera.iyaw, 0);
  press('B');  // back from the head: the tail, and the ship steers itself again
  EXPECT_EQ(Camera.next, list[1]);
  EXPECT_EQ(list[0]->flag, 5);
  EXPECT_EQ(list[0]->useinput, 0);
  EXPECT_EQ(Camera.prev, nullptr);  // B leaves prev alone
}

// B steps back toward the head one entity at a time, whatever it is, and
// from the head to the tail.
TEST_F(Loop, BackStepsTowardTheHeadThenWrapsToTheTail) {
  make({1, 3, 2, 4});  // ship, shot, tank, piece
  Camera.next = list[2];
  press('B');
  EXPECT_EQ(Camera.next, list[1]);
  press('B');
  EXPECT_EQ(Camera.next, list[0]);
  press('B');
  EXPECT_EQ(Camera.next, list[3]);
  press('B');
  EXPECT_EQ(Camera.next, list[2]);
}

TEST_F(Loop, AutomaticSwitchAfterSixtySecondsThenEveryTwoMinutes) {
  make({1, 2});
  Camera.next = list[0];
  GameTime = 60.0;
  CameraTargetKeys();
  EXPECT_EQ(Camera.next, list[0]);  // not yet: strictly later than 60
  GameTime = 60.016;
  CameraTargetKeys();
  EXPECT_EQ(Camera.next, list[1]);
  EXPECT_DOUBLE_EQ(SwitchCam, 180.016);
}

TEST_F(Loop, OptionKeysAreOneShot) {
  paused = 0;
  JoyActive = 0;
  for (int vk : {'P', 'J', 'O', 'U'}) keys[vk] = 1;
  OptionKeys();
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(JoyActive, 1);
  OptionKeys();  // nothing pressed again
  EXPECT_EQ(paused, 1);
  for (int vk : {'P', 'J', 'O', 'U'}) EXPECT_EQ(keys[vk], 0);
  keys['P'] = 1;
  OptionKeys();
  EXPECT_EQ(paused, 0);
}

TEST_F(Loop, TimeStepMeasuresBetweenFramesAndRollsOverAtOneSecond) {
  paused = 0;
  dt = dt2 = 0;
  startime = MsClock() - 400;
  frameCount = 30;
  FrameTimeStep();
  EXPECT_DOUBLE_EQ(dt, 0.4);
  startime -= 1100;  // the next reading comes 1.1 s later: 1.5 s into the window
  FrameTimeStep();
  EXPECT_DOUBLE_EQ(dt, 1.1);
  EXPECT_DOUBLE_EQ(dt2, 0);
  EXPECT_DOUBLE_EQ(dt3, 1.5);
  EXPECT_EQ(oldframeCount, 20);  // 30 frames / 1.5 s
  EXPECT_EQ(frameCount, 0);
  double before = GameTime;
  paused = 1;
  startime -= 300;
  FrameTimeStep();
  EXPECT_EQ(dt, 0);
  EXPECT_EQ(GameTime, before);
  paused = 0;
}

TEST_F(Loop, MovePassDeletesTheDeadAndTheCameraFallsBack) {
  make({1, 2, 3});
  for (entity_t *e : list) e->flag = 0;  // no autopilot: nothing fires and adds to the list
  Camera.prev = list[0];
  Camera.next = list[2];
  list[2]->die = 1;
  list[1]->thinktime = 5;  // expires once GameTime passes 5
  GameTime = 4;
  MovePass();
  EXPECT_EQ(Tail, list[1]);
  EXPECT_EQ(Camera.next, list[0]);
  GameTime = 6;
  MovePass();
  EXPECT_EQ(Head, list[0]);
  EXPECT_EQ(Tail, list[0]);
  list[0]->die = 1;
  MovePass();
  EXPECT_EQ(Head, nullptr);
  EXPECT_EQ(Camera.next, nullptr);
  EXPECT_EQ(Camera.prev, nullptr);
}

}  // namespace
