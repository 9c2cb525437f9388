// The SDL2 backend's joysticks and game pads. Device n is SDL's device
// index n, kept open while it stays connected at that index. A pad SDL
// knows a mapping for is read through the game-controller interface: left
// stick X and Y, right stick R and U, no throttle, face, shoulder and stick
// buttons, and the direction pad as the hat. Any other device gives its
// first six axes, its buttons and its first hat as they come.
#include <SDL.h>

#include <cstdio>

#include "compat/backend.h"

namespace {

struct OpenJoy {
  SDL_JoystickID id = -1;
  SDL_Joystick *joy = nullptr;
  SDL_GameController *pad = nullptr;
};
// The devices kept open, by SDL's device index (one at a higher index is
// not read).
constexpr int kOpenJoysticks = 16;
OpenJoy g_joys[kOpenJoysticks];

void closeJoy(OpenJoy &j) {
  if (j.pad) SDL_GameControllerClose(j.pad);
  else if (j.joy) SDL_JoystickClose(j.joy);
  j = OpenJoy();
}

OpenJoy *openJoy(int index) {
  if (index < 0 || index >= kOpenJoysticks || index >= SDL_NumJoysticks()) return nullptr;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  OpenJoy &j = g_joys[index];
  if (j.joy && j.id == id && SDL_JoystickGetAttached(j.joy)) return &j;
  closeJoy(j);
  if (SDL_IsGameController(index)) {
    j.pad = SDL_GameControllerOpen(index);
    if (j.pad) j.joy = SDL_GameControllerGetJoystick(j.pad);
  }
  if (!j.joy) j.joy = SDL_JoystickOpen(index);
  if (!j.joy) return nullptr;
  j.id = id;
  return &j;
}

// Hundredths of a degree clockwise from forward; -1 when centred.
int hatAngle(bool up, bool right, bool down, bool left) {
  int x = (right ? 1 : 0) - (left ? 1 : 0), y = (up ? 1 : 0) - (down ? 1 : 0);
  static const int angle[3][3] = {{22500, 18000, 13500}, {27000, -1, 9000}, {31500, 0, 4500}};
  return angle[y + 1][x + 1];
}

int axis0To65535(Sint16 v) { return int(v) + 32768; }

void readPad(SDL_GameController *p, bk::JoyDevice *d) {
  static const SDL_GameControllerAxis axes[bk::kJoyAxes] = {
      SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_INVALID,
      SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_INVALID};
  for (int a = 0; a < bk::kJoyAxes; a++) {
    if (axes[a] == SDL_CONTROLLER_AXIS_INVALID) continue;
    d->hasAxis[a] = true;
    d->axis[a] = axis0To65535(SDL_GameControllerGetAxis(p, axes[a]));
  }
  static const SDL_GameControllerButton buttons[] = {
      SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
      SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,   SDL_CONTROLLER_BUTTON_START,
      SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE};
  d->numButtons = int(sizeof buttons / sizeof buttons[0]);
  d->pad = true;
  for (int b = 0; b < d->numButtons; b++)
    if (SDL_GameControllerGetButton(p, buttons[b])) d->buttons |= 1u << b;
  d->hasPov = true;
  d->pov = hatAngle(SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_UP),
                    SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                    SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                    SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
}

void readJoystick(SDL_Joystick *j, bk::JoyDevice *d) {
  int axes = SDL_JoystickNumAxes(j);
  for (int a = 0; a < bk::kJoyAxes && a < axes; a++) {
    d->hasAxis[a] = true;
    d->axis[a] = axis0To65535(SDL_JoystickGetAxis(j, a));
  }
  d->numButtons = SDL_JoystickNumButtons(j);
  if (d->numButtons > bk::kJoyMostButtons) d->numButtons = bk::kJoyMostButtons;
  if (d->numButtons < 0) d->numButtons = 0;
  for (int b = 0; b < d->numButtons; b++)
    if (SDL_JoystickGetButton(j, b)) d->buttons |= 1u << b;
  d->hasPov = SDL_JoystickNumHats(j) > 0;
  d->pov = -1;
  if (d->hasPov) {
    Uint8 h = SDL_JoystickGetHat(j, 0);
    d->pov = hatAngle(h & SDL_HAT_UP, h & SDL_HAT_RIGHT, h & SDL_HAT_DOWN, h & SDL_HAT_LEFT);
  }
}

}  // namespace

namespace bk {

bool joyOpen() {
  static int open = -1;  // not yet asked
  if (open < 0) open = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
  return open == 1;
}

bool joyDevice(int index, JoyDevice *d) {
  if (!joyOpen()) return false;
  SDL_JoystickUpdate();  // connections and positions as they are now
  OpenJoy *j = openJoy(index);
  if (!j) return false;
  *d = JoyDevice{};
  const char *name = j->pad ? SDL_GameControllerName(j->pad) : SDL_JoystickName(j->joy);
  std::snprintf(d->name, sizeof d->name, "%s", name ? name : "");
  if (j->pad) readPad(j->pad, d);
  else readJoystick(j->joy, d);
  return true;
}

}  // namespace bk
