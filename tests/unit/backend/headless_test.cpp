// The headless backend's scheduled keys, as the runner's --key and --hold
// give them.
#include <gtest/gtest.h>

#include <vector>

#include "backend/headless.h"

namespace {

// A key held over frames 2 to 4 from now: a key-down before each of those
// frames' messages, the first of them no auto-repeat and the others
// repeats, and the key-up before the frame after.
TEST(HeadlessKeys, AHeldKeyGoesDownOnceThenRepeatsThenComesUp) {
  headless::Config &cfg = headless::config();
  const headless::Config kept = cfg;
  cfg = headless::Config{};
  const int now = headless::frame();
  cfg.keys.push_back({now + 2, now + 4, 'X'});
  bk::Event e;
  while (bk::pollEvent(&e)) {
  }
  std::vector<bk::Event> got;
  for (int i = 0; i < 5; i++) {
    bk::pumpEvents();
    while (bk::pollEvent(&e)) got.push_back(e);
  }
  cfg = kept;
  const struct {
    bk::EventType type;
    int repeat;
  } want[] = {{bk::EV_KEYDOWN, 0}, {bk::EV_KEYDOWN, 1}, {bk::EV_KEYDOWN, 1}, {bk::EV_KEYUP, 0}};
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_EQ(got[i].type, want[i].type) << "event " << i;
    EXPECT_EQ(got[i].key, 'X') << "event " << i;
    EXPECT_EQ(got[i].repeat, want[i].repeat) << "event " << i;
  }
}

}  // namespace
