// The SDL2 backend's input: keys as virtual-key codes with the modifiers
// held, focus, close and console size events, the mouse's relative motion
// over the display window (one window: over its picture's part) and its
// buttons, and its wheel over the console (or the pane).
#include <SDL.h>

#include <cstdio>

#include "compat/backend.h"
#include "support/keycodes.h"
#include "backend/sdl_internal.h"
#include "backend/sdl_x11.h"

namespace {

// The code of every key that has no virtual-key code of its own (letters
// of other alphabets, media keys, AltGr...): the game binds nothing to it,
// but before Caps Lock it quits as every key does.
const int kOtherKey = 0xFF;

// SDL key to virtual-key code: every key gets one, kOtherKey at least.
int virtualKey(const SDL_Keysym &k) {
  SDL_Keycode s = k.sym;
  if (s >= SDLK_a && s <= SDLK_z) return int('A' + (s - SDLK_a));
  if (s >= SDLK_0 && s <= SDLK_9) return int('0' + (s - SDLK_0));
  if (s >= SDLK_F1 && s <= SDLK_F12) return VK_F1 + (s - SDLK_F1);
  if (s >= SDLK_F13 && s <= SDLK_F24) return VK_F13 + (s - SDLK_F13);
  if (s >= SDLK_KP_1 && s <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (s - SDLK_KP_1);
  switch (s) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    default: return kOtherKey;
  }
}

// The program has the focus while any of its windows has it: focus moving
// between the console and the display is no change. True when this event
// changed it, with the EV_FOCUS to report in *e.
bool programFocusChanged(bk::Event *e) {
  static bool focused = false;
  bool now = SDL_GetKeyboardFocus() != nullptr;
  if (now == focused) return false;
  focused = now;
  *e = bk::focusEvent(now);
  return true;
}

// Alt as SDL has it, or as the X server saw it when the key moved (SDL's
// state can fall behind: see x11KeyHadAlt).
unsigned keyMods(const SDL_KeyboardEvent &key) {
  const bool alt = x11KeyHadAlt(key.state == SDL_PRESSED) || (key.keysym.mod & KMOD_ALT);
  return alt ? bk::kModAlt : 0;
}

// The left and right buttons as the mouse device numbers them; 0 for any other.
int mouseButton(Uint8 button) {
  return button == SDL_BUTTON_LEFT ? 1 : button == SDL_BUTTON_RIGHT ? 2 : 0;
}

using bk::sdl::g_console;
using bk::sdl::g_display;

// The free pointer's last place over the display window, in the picture's
// pixels as SDL reports them; unknown when it has just come in, or the
// hold has changed.
bool g_pointerPlaced = false;
int g_pointerX = 0, g_pointerY = 0;

// The motion of one SDL motion event over the display: held, the mouse's
// own relative motion; free, the pointer's move inside the window. SDL
// keeps a free pointer's place within the window, so a move out of it
// counts to the window's edge, and the place it comes back in at starts
// afresh (it left elsewhere). False when it did not move.
bool displayMotion(const SDL_MouseMotionEvent &m, int *dx, int *dy) {
  if (SDL_GetRelativeMouseMode()) {
    *dx = m.xrel;
    *dy = m.yrel;
  } else {
    int x, y;
    if (!bk::sdl::pointerOnPicture(m.x, m.y, &x, &y)) {  // over the pane: it left the picture
      g_pointerPlaced = false;
      return false;
    }
    *dx = g_pointerPlaced ? x - g_pointerX : 0;
    *dy = g_pointerPlaced ? y - g_pointerY : 0;
    g_pointerPlaced = true;
    g_pointerX = x;
    g_pointerY = y;
  }
  return *dx != 0 || *dy != 0;
}

// The window the console's lines are in: the console, or the one window.
bool isConsoleWindow(Uint32 windowID) {
  return bk::sdl::g_oneWindow ? g_display && SDL_GetWindowID(g_display) == windowID : bk::sdl::isConsole(windowID);
}

// Whether the pointer at x, y of the window windowID is over the console's
// lines: anywhere on the console's window, or on the one window's pane.
bool overConsole(Uint32 windowID, int x, int y) {
  if (!isConsoleWindow(windowID)) return false;
  if (!bk::sdl::g_oneWindow) return true;
  int px, py;
  return !bk::sdl::pointerOnPicture(x, y, &px, &py);
}

// Under Wayland the pointer is held from a click on the picture on: a
// compositor may grant the hold only after one (weston does), SDL does not
// say when it does, and until then SDL would hide the pointer over every
// window of ours. So the hold waits, the pointer shown and free, for that
// click, which is the hold's and never the game's (it would fire).
bool g_holdWaits = false;
int g_holdClick = 0;  // the SDL button of that click, its release dropped too
bool g_holdToldOnce = false;

bool holdsAtClick() { return SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0; }

// While held with one window, the pointer is kept over the picture's part.
void keepPointerOnPicture(bool held) {
  if (!bk::sdl::g_oneWindow || !g_display) return;
  const PlaceRect area = bk::sdl::oneWindowLayout(true).area;
  const SDL_Rect r = {area.x, area.y, area.w, area.h};
  SDL_SetWindowMouseRect(g_display, held && r.w > 0 && r.h > 0 ? &r : nullptr);
}

// A button press or release that the hold takes; true when it did.
bool holdTakesButton(const SDL_MouseButtonEvent &b) {
  if (b.type == SDL_MOUSEBUTTONUP && g_holdClick == b.button) {
    g_holdClick = 0;
    return true;
  }
  if (b.type != SDL_MOUSEBUTTONDOWN || !g_holdWaits || !g_display || b.windowID != SDL_GetWindowID(g_display))
    return false;
  int px, py;
  if (!bk::sdl::pointerOnPicture(b.x, b.y, &px, &py)) return false;
  g_holdWaits = false;
  g_holdClick = b.button;
  keepPointerOnPicture(true);
  g_pointerPlaced = false;
  SDL_SetRelativeMouseMode(SDL_TRUE);
  return true;
}

}  // namespace

namespace bk {

void pumpEvents() {
  sdl::flushConsole();
  // Without a display the loop only serves its window: wait a little for
  // an event instead of spinning.
  if (!g_display) SDL_WaitEventTimeout(nullptr, 16);
}

bool pollEvent(Event *e) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        *e = closeEvent();
        return true;
      case SDL_SYSWMEVENT:
        x11NoteKeyEvent(ev.syswm.msg);
        // Another client destroyed one of our windows: as if it was closed.
        if (!x11WindowDestroyed(ev.syswm.msg, g_console) && !x11WindowDestroyed(ev.syswm.msg, g_display)) break;
        *e = closeEvent();
        return true;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The key at Caps Lock's place is Caps Lock, whatever the keymap
        // makes it: SDL's scan code says so on Wayland, the X server's
        // name for the key on X11, where SDL names the key by its symbol.
        const bool down = ev.type == SDL_KEYDOWN;
        if (down && x11MadeUpKeyAtCapsLock(SDL_GetKeyboardFocus(), ev.key.keysym.scancode)) {
          x11KeyHadAlt(down);  // forgets the X event, if any
          break;
        }
        const bool caps = ev.key.keysym.scancode == SDL_SCANCODE_CAPSLOCK || x11KeyAtCapsLock(down);
        const int vk = caps ? VK_CAPITAL : virtualKey(ev.key.keysym);
        *e = keyEvent(down, vk, keyMods(ev.key), ev.key.repeat != 0);
        return true;
      }
      case SDL_MOUSEMOTION: {
        // Over the console (or the pane) the mouse does nothing; held, the
        // pointer moves over the display (the picture's part) only.
        if (!g_display || ev.motion.windowID != SDL_GetWindowID(g_display)) break;
        int dx, dy;
        if (!displayMotion(ev.motion, &dx, &dy)) break;
        *e = motionEvent(dx, dy);
        return true;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (holdTakesButton(ev.button)) break;
        const int button = mouseButton(ev.button.button);
        if (!button) break;
        *e = buttonEvent(button, ev.type == SDL_MOUSEBUTTONDOWN);
        return true;
      }
      case SDL_MOUSEWHEEL: {
        // Over the console, the wheel scrolls its lines (away from the
        // user: back to older ones); the game has no use for it.
        int x, y;
        SDL_GetMouseState(&x, &y);  // where the pointer is over the window that has it
        if (overConsole(ev.wheel.windowID, x, y))
          sdl::consoleWheel(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y);
        break;
      }
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            *e = closeEvent();
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!isConsoleWindow(ev.window.windowID)) break;
            if (sdl::g_oneWindow) {  // both parts laid out again, the pane's size the console's
              sdl::layOutConsolePane();
              sdl::presentOneWindow();
              keepPointerOnPicture(SDL_GetRelativeMouseMode());
              int w, h;
              consoleSize(&w, &h);
              *e = sizeEvent(w, h);
              return true;
            }
            sdl::redrawConsole();  // a resize leaves the console blank: its lines again
            *e = sizeEvent(ev.window.data1, ev.window.data2);
            return true;
          case SDL_WINDOWEVENT_MOVED:
            if (!isConsoleWindow(ev.window.windowID)) break;
            *e = moveEvent(ev.window.data1, ev.window.data2);
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (programFocusChanged(e)) return true;
            break;
          case SDL_WINDOWEVENT_ENTER:
            g_pointerPlaced = false;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (sdl::g_oneWindow && isConsoleWindow(ev.window.windowID)) sdl::presentOneWindow();
            else if (sdl::isConsole(ev.window.windowID) && g_console) SDL_UpdateWindowSurface(g_console);
            break;
        }
        break;
    }
  }
  return false;
}

}  // namespace bk

// The mouse: relative mouse mode while the device holds the pointer, which
// it does only while the display window has the keyboard focus. SDL keeps
// the mode on the window that has the focus and lets the pointer go while
// none of ours has it; the device also lets go itself when the focus goes.
namespace bk {

bool mouseOpen() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  std::fprintf(stderr, "skyvex: no mouse: %s\n", SDL_GetError());
  return false;
}

void mouseClose() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

bool hasFocus() { return SDL_GetKeyboardFocus() != nullptr; }

bool displayHasFocus() { return g_display && SDL_GetKeyboardFocus() == g_display; }

bool mouseHold(bool on) {
  g_pointerPlaced = false;
  g_holdWaits = false;
  if (on && holdsAtClick() && !SDL_GetRelativeMouseMode()) {
    g_holdWaits = true;
    if (!g_holdToldOnce) sdl::consoleLine("Click the picture to hold the pointer");
    g_holdToldOnce = true;
    return true;
  }
  keepPointerOnPicture(on);
  return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
}

}  // namespace bk
