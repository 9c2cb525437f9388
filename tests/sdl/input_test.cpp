// The SDL backend's keys and mouse buttons as it reports them, from SDL
// events put in SDL's queue: the virtual-key codes of the keypad, Alt
// held as SDL or as the X server saw it, the repeat flag, and the left and
// right buttons.
#include <SDL.h>
#include <gtest/gtest.h>
// After GoogleTest: the X11 headers it brings define None.
#include <SDL_syswm.h>

#include <vector>

#include "compat/backend.h"
#include "support/keycodes.h"

namespace {

struct SdlInput : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    drain();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
  // What the backend reports of the events in SDL's queue now.
  static std::vector<bk::Event> drain() {
    std::vector<bk::Event> got;
    bk::Event e;
    while (bk::pollEvent(&e)) got.push_back(e);
    return got;
  }
  static void pushKey(bool down, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
  }
  // The X key event SDL passes on just before its own key event, with the
  // modifiers the server saw (Mod1: Alt).
  static void pushXKey(bool press, unsigned state) {
    SDL_SysWMmsg msg;
    SDL_zero(msg);
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event.type = press ? KeyPress : KeyRelease;
    msg.msg.x11.event.xkey.state = state;
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_SYSWMEVENT;
    ev.syswm.msg = &msg;  // SDL keeps a copy in its queue
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
  }
};

TEST_F(SdlInput, TheKeypadsKeys) {
  struct Case {
    SDL_Keycode sym;
    int vk;
  } cases[] = {
      {SDLK_KP_0, VK_NUMPAD0},     {SDLK_KP_1, VK_NUMPAD0 + 1}, {SDLK_KP_5, VK_NUMPAD0 + 5},
      {SDLK_KP_9, VK_NUMPAD0 + 9}, {SDLK_KP_ENTER, VK_RETURN},  {SDLK_KP_PLUS, VK_ADD},
      {SDLK_KP_DIVIDE, VK_DIVIDE}, {SDLK_KP_PERIOD, VK_DECIMAL},
  };
  for (const Case &c : cases) {
    pushKey(true, c.sym);
    std::vector<bk::Event> got = drain();
    ASSERT_EQ(got.size(), 1u) << c.sym;
    EXPECT_EQ(got[0].key, c.vk) << SDL_GetKeyName(c.sym);
  }
}

// Alt as SDL has it; as the X server saw it when SDL's own state has
// fallen behind (the X key event of that very press or release); and no
// Alt from an X event of the other kind, or one already used.
TEST_F(SdlInput, AltFromSdlOrFromTheXServer) {
  pushKey(true, SDLK_RETURN, KMOD_LALT);
  pushXKey(true, Mod1Mask);
  pushKey(true, SDLK_RETURN);
  pushXKey(false, Mod1Mask);
  pushKey(false, SDLK_RETURN);
  pushKey(true, SDLK_RETURN, KMOD_NONE, true);  // no X event of its own: SDL's state alone
  pushXKey(true, Mod1Mask);
  pushKey(false, SDLK_RETURN);
  pushKey(true, SDLK_s);
  std::vector<bk::Event> got = drain();
  ASSERT_EQ(got.size(), 6u);
  const struct {
    bk::EventType type;
    unsigned mods;
    bool repeat;
  } want[] = {{bk::EV_KEYDOWN, bk::kModAlt, false}, {bk::EV_KEYDOWN, bk::kModAlt, false},
              {bk::EV_KEYUP, bk::kModAlt, false},   {bk::EV_KEYDOWN, 0, true},
              {bk::EV_KEYUP, 0, false},             {bk::EV_KEYDOWN, 0, false}};
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].mods, want[i].mods) << i;
    EXPECT_EQ(got[i].repeat, want[i].repeat) << i;
  }
  EXPECT_EQ(got[5].key, 'S');
}

TEST_F(SdlInput, TheLeftAndRightButtons) {
  for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
    for (bool down : {true, false}) {
      SDL_Event ev;
      SDL_zero(ev);
      ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.button = button;
      ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    }
  }
  std::vector<bk::Event> got = drain();
  ASSERT_EQ(got.size(), 4u) << "the middle button is not reported";
  const int buttons[] = {1, 1, 2, 2};
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_EQ(got[i].type, bk::EV_MOUSEBUTTON);
    EXPECT_EQ(got[i].button, buttons[i]) << i;
    EXPECT_EQ(got[i].down, i % 2 == 0) << i;
  }
}

}  // namespace
