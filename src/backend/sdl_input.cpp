// The SDL2 backend's input: keys as virtual-key codes (Alt+Enter, Alt+S and
// Alt+M acted on here, Alt+G handed to the mouse), focus, close and console size
// events, the mouse's relative motion and buttons, and its wheel over the
// console.
#include <SDL.h>

#include <cstdio>

#include "compat/backend.h"
#include "compat/keycodes.h"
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
  *e = {bk::EV_FOCUS, 0, 0, now ? 1 : 0, 0};
  return true;
}

// Alt+Enter switches the display to fullscreen and back. A Return pressed
// with Alt held belongs to Alt+Enter until it is released: when Alt is let
// go first, the Return's auto-repeats and its key-up still arrive, now
// without Alt, and must not reach the game as a plain Return (before Caps
// Lock any key-down ends the program). True when this key event is part of
// an Alt+Enter; its first press switches. alt: Alt was held (altHeld).
bool g_returnOfAltEnter = false;

bool altEnterKey(const SDL_KeyboardEvent &key, bool alt) {
  if (key.keysym.sym != SDLK_RETURN) return false;
  const bool down = key.state == SDL_PRESSED;
  if (down && alt && !key.repeat) {
    g_returnOfAltEnter = true;
    bk::sdl::toggleFullscreen();
    return true;
  }
  const bool ofAltEnter = g_returnOfAltEnter;
  if (!down) g_returnOfAltEnter = false;
  return ofAltEnter;
}

// Alt+S, a system key like Alt+Enter: the game never sees it.
void screenshotKey(const SDL_KeyboardEvent &key, bool alt) {
  if (key.keysym.sym != SDLK_s || !alt || key.repeat) return;
  bk::sdl::screenshotOnNextPresent();
}

// Alt+M, a system key too.
void muteKey(const SDL_KeyboardEvent &key, bool alt) {
  if (key.keysym.sym != SDLK_m || !alt || key.repeat) return;
  bk::sdl::toggleMute();
}

using bk::sdl::g_console;
using bk::sdl::g_display;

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
        *e = {EV_CLOSE, 0, 0, 0, 0};
        return true;
      case SDL_SYSWMEVENT:
        x11NoteKeyEvent(ev.syswm.msg);
        // Another client destroyed one of our windows: as if it was closed.
        if (!x11WindowDestroyed(ev.syswm.msg, g_console) && !x11WindowDestroyed(ev.syswm.msg, g_display)) break;
        *e = {EV_CLOSE, 0, 0, 0, 0};
        return true;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = ev.type == SDL_KEYDOWN;
        // Alt as SDL has it, or as the X server saw it when the key moved
        // (SDL's state can fall behind: see x11KeyHadAlt).
        const bool alt = x11KeyHadAlt(down) || (ev.key.keysym.mod & KMOD_ALT);
        const bool altEnter = altEnterKey(ev.key, alt);
        if (down) screenshotKey(ev.key, alt);
        if (down) muteKey(ev.key, alt);
        // Alt+G, a system key too: the mouse lets the pointer go or takes it.
        if (down && ev.key.keysym.sym == SDLK_g && alt) {
          if (ev.key.repeat) break;
          *e = {EV_POINTERKEY, 0, 0, 0, 0};
          return true;
        }
        int vk = virtualKey(ev.key.keysym);
        bool sys = alt || altEnter || vk == VK_F10 || vk == VK_MENU;
        EventType type = down ? (sys ? EV_SYSKEYDOWN : EV_KEYDOWN) : (sys ? EV_SYSKEYUP : EV_KEYUP);
        *e = {type, vk, ev.key.repeat ? 1 : 0, 0, 0};
        return true;
      }
      case SDL_MOUSEMOTION:
        *e = {EV_MOUSEMOTION, 0, 0, ev.motion.xrel, ev.motion.yrel};
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int button = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (!button) break;
        *e = {EV_MOUSEBUTTON, 0, 0, button, ev.type == SDL_MOUSEBUTTONDOWN ? 1 : 0};
        return true;
      }
      case SDL_MOUSEWHEEL:
        // Over the console, the wheel scrolls its lines (away from the
        // user: back to older ones); the game has no use for it.
        if (sdl::isConsole(ev.wheel.windowID))
          sdl::consoleWheel(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y);
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            *e = {EV_CLOSE, 0, 0, 0, 0};
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!sdl::isConsole(ev.window.windowID)) break;
            sdl::redrawConsole();  // a resize leaves the console blank: its lines again
            *e = {EV_SIZE, 0, 0, ev.window.data1, ev.window.data2};
            return true;
          case SDL_WINDOWEVENT_MOVED:
            if (!sdl::isConsole(ev.window.windowID)) break;
            *e = {EV_MOVE, 0, 0, ev.window.data1, ev.window.data2};
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (programFocusChanged(e)) return true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (sdl::isConsole(ev.window.windowID) && g_console) SDL_UpdateWindowSurface(g_console);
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

bool mouseHold(bool on) { return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0; }

}  // namespace bk
