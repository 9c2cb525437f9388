// Shared set-up for the behaviour tests (motion, autopilot, weapons, hits):
// on the shared world's landscape, a clock and small worlds of entities
// built by hand and linked in list order.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/random.h"
#include "land_support.h"

namespace worldtest {

struct World : ::testing::Test {
  void SetUp() override {
    Head = Tail = Self = Other = nullptr;
    Camera = entity_t();
    Camera.movetype = 0;
    GameTime = 10;
    dt = 0.016;
    SeedRand(1);  // respawns and random places the same whatever ran before
    headless::textCalls().clear();
  }
  void TearDown() override {
    while (Head) delete Head;
    Camera.next = Camera.prev = nullptr;
  }

  // An entity of movetype mt and flag fl at (x, y, z), appended to the list.
  static entity_t *Add(int mt, int fl, float x, float y, float z, int rad = 10) {
    entity_t *e = new entity_t(x, y, z);
    e->setit(14, float(mt));
    e->setit(1, float(fl));
    e->setit(10, float(rad));
    AppendEntity(e);
    return e;
  }
  static int Count() {
    int n = 0;
    for (entity_t *e = Head; e; e = e->next) n++;
    return n;
  }
  static entity_t *At(int i) {
    entity_t *e = Head;
    while (e && i-- > 0) e = e->next;
    return e;
  }
  static bool InList(const entity_t *x) {
    for (entity_t *e = Head; e; e = e->next)
      if (e == x) return true;
    return false;
  }
  // Moves e once, as the move pass would.
  static void Step(entity_t *e) {
    Self = e;
    e->move();
    Self = nullptr;
  }
  static bool Printed(const std::string &line) {
    for (const auto &t : headless::textCalls())
      if (t.text == line) return true;
    return false;
  }
};

}  // namespace worldtest
