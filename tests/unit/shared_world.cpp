// The one world all unit tests share, made once before the first test
// whatever their order: the trig tables, a console window to print on, the
// landscape patches and the landscape grown from seed 7. Each land_t made
// counts into NumLand, so the patches are made only here, once, as start-up
// does. A test that changes any of it puts it back.
#include <gtest/gtest.h>

#include "game/3dmain.h"
#include "backend/headless.h"
#include "game/land.h"
#include "game/random.h"
#include "game/trigs.h"
#include "game/winstuff.h"

namespace {

struct SharedWorld : ::testing::Environment {
  void SetUp() override {
    headless::config().echoConsole = false;
    initTrigs();
    StartWindow(nullptr, SW_SHOWNORMAL);
    land = new land_t[NUMPATCHES];
    SeedRand(7);
    Genland();
  }
};

::testing::Environment *const kSharedWorld = ::testing::AddGlobalTestEnvironment(new SharedWorld);

}  // namespace
