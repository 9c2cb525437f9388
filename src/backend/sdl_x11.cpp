// Kept apart from the SDL backend's other files: the X11 headers define
// names (None, Status, Window...) that must not meet the window stand-ins.
#include "backend/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>


namespace {

bool g_xError = false;
int noteError(Display *, XErrorEvent *) {
  g_xError = true;
  return 0;
}

// The window named by property `check` of window w, or 0.
Window checkWindowOf(Display *d, Window w, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    named = *reinterpret_cast<Window *>(data);
  if (data) XFree(data);
  return named;
}

}  // namespace

// An EWMH window manager names a check window on the root window, and the
// check window names itself; a window manager that has gone leaves the
// root's property naming a window that no longer exists (an X error,
// caught here rather than by the default handler, which would end the
// program).
bool sdlWindowManagerRunning(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display *d = info.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Window named = checkWindowOf(d, DefaultRootWindow(d), check);
  if (!named) return false;
  XSync(d, False);
  g_xError = false;
  XErrorHandler previous = XSetErrorHandler(noteError);
  Window self = checkWindowOf(d, named, check);
  XSync(d, False);
  XSetErrorHandler(previous);
  return !g_xError && self == named;
}

bool sdlWindowServerSize(SDL_Window *window, int *width, int *height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Window root;
  int x, y;
  unsigned w, h, border, depth;
  XErrorHandler previous = XSetErrorHandler(noteError);
  const Status got = XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth);
  XSetErrorHandler(previous);
  if (!got) return false;
  *width = int(w);
  *height = int(h);
  return true;
}

namespace {

Display *g_heldDisplay = nullptr;  // the connection holding the server grab

// Whether a window manager runs, asked again at most once a second.
constexpr Uint32 kWindowManagerRecheckMs = 1000;
bool windowManagerRunningNow(SDL_Window *window) {
  static Uint32 askedAt = 0;
  static bool running = true;
  const Uint32 now = SDL_GetTicks();
  if (askedAt == 0 || now - askedAt >= kWindowManagerRecheckMs) {
    running = sdlWindowManagerRunning(window);
    askedAt = now ? now : 1;
  }
  return running;
}

}  // namespace

void x11HoldServer(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (g_heldDisplay || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  if (windowManagerRunningNow(window)) return;
  g_heldDisplay = info.info.x11.display;
  XGrabServer(g_heldDisplay);
}

void x11ReleaseServer() {
  if (!g_heldDisplay) return;
  XUngrabServer(g_heldDisplay);
  XFlush(g_heldDisplay);
  g_heldDisplay = nullptr;
}

bool x11DisplayOpens() {
  Display *d = XOpenDisplay(nullptr);
  if (d) XCloseDisplay(d);
  return d != nullptr;
}

namespace {

XErrorHandler g_otherHandler = nullptr;

// The X window behind an SDL window now (SDL may replace it, to give the
// window an OpenGL renderer); 0 when it is none.
Window currentXWindow(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

// Requests on a window that is gone fail with BadWindow or BadDrawable:
// no reason to end. They name our own window, or, as SDL goes on
// handling the events that came before the window's end, another that
// went with it (seen: a TranslateCoords on a window of the server's).
// Every other error goes to the handler that was there before (SDL's,
// then Xlib's, which end the program).
int ignoreErrorsOfGoneWindows(Display *d, XErrorEvent *e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
  return g_otherHandler ? g_otherHandler(d, e) : 0;
}

}  // namespace

void x11Watch(SDL_Window *window) {
  if (!currentXWindow(window)) return;
  static bool handling = false;
  if (!handling) {
    handling = true;
    g_otherHandler = XSetErrorHandler(ignoreErrorsOfGoneWindows);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
}

bool x11WindowDestroyed(const SDL_SysWMmsg *msg, SDL_Window *window) {
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent &e = msg->msg.x11.event;
  const Window now = currentXWindow(window);
  return e.type == DestroyNotify && now && e.xdestroywindow.window == now;
}

void x11BeforeDestroy(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) return;
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display *d = info.info.x11.display;
  const Window w = info.info.x11.window;
  XSync(d, False);
  XErrorHandler previous = XSetErrorHandler(noteError);
  XWindowAttributes attributes;
  const Status exists = XGetWindowAttributes(d, w, &attributes);
  XSync(d, False);
  XSetErrorHandler(previous);
  if (exists) return;
  // The unmap SDL waits for, first in the queue; had SDL no need of it,
  // it is read later as an event of a window SDL no longer knows.
  XEvent unmapped = {};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.send_event = True;
  unmapped.xunmap.display = d;
  unmapped.xunmap.event = w;
  unmapped.xunmap.window = w;
  XPutBackEvent(d, &unmapped);
}

namespace {

// The last X key event SDL passed on and has not reported yet.
enum class NotedKey { kNone, kPress, kRelease };
NotedKey g_notedKey = NotedKey::kNone;
bool g_notedAlt = false;
unsigned g_notedKeycode = 0;
Display *g_notedDisplay = nullptr;

// The key code of the key at Caps Lock's place on the keyboard, by the
// keyboard's own name for it (CAPS), which stays whatever symbol the
// keymap gives the key; 0 when the server does not say.
unsigned capsLockKeycode(Display *d) {
  static Display *askedOf = nullptr;
  static unsigned keycode = 0;
  if (d == askedOf) return keycode;
  askedOf = d;
  keycode = 0;
  int opcode, event, error, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &event, &error, &major, &minor)) return 0;
  XkbDescPtr keyboard = XkbGetMap(d, 0, XkbUseCoreKbd);
  if (!keyboard) return 0;
  if (XkbGetNames(d, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys) {
    for (unsigned k = keyboard->min_key_code; k <= keyboard->max_key_code; k++) {
      const char *name = keyboard->names->keys[k].name;
      if (std::strncmp(name, "CAPS", XkbKeyNameLength) == 0) {
        keycode = k;
        break;
      }
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return keycode;
}

}  // namespace

void x11NoteKeyEvent(const SDL_SysWMmsg *msg) {
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent &e = msg->msg.x11.event;
  if (e.type != KeyPress && e.type != KeyRelease) return;
  g_notedKey = e.type == KeyPress ? NotedKey::kPress : NotedKey::kRelease;
  g_notedAlt = (e.xkey.state & Mod1Mask) != 0;  // Mod1 is Alt on every common keymap
  g_notedKeycode = e.xkey.keycode;
  g_notedDisplay = e.xkey.display;
}

bool x11KeyAtCapsLock(bool down) {
  if (g_notedKey != (down ? NotedKey::kPress : NotedKey::kRelease) || !g_notedDisplay) return false;
  const unsigned caps = capsLockKeycode(g_notedDisplay);
  return caps != 0 && g_notedKeycode == caps;
}

namespace {

// The scan code SDL gives a key by its symbol, for the symbols the
// keymap's options put at Caps Lock's place (ctrl:nocaps, caps:escape,
// caps:backspace, caps:super...).
SDL_Scancode scancodeOfSymbol(KeySym sym) {
  static const struct {
    KeySym sym;
    SDL_Scancode scancode;
  } table[] = {{XK_Control_L, SDL_SCANCODE_LCTRL}, {XK_Control_R, SDL_SCANCODE_RCTRL},
               {XK_Escape, SDL_SCANCODE_ESCAPE},   {XK_BackSpace, SDL_SCANCODE_BACKSPACE},
               {XK_Super_L, SDL_SCANCODE_LGUI},    {XK_Super_R, SDL_SCANCODE_RGUI},
               {XK_Shift_L, SDL_SCANCODE_LSHIFT},  {XK_Num_Lock, SDL_SCANCODE_NUMLOCKCLEAR},
               {XK_Caps_Lock, SDL_SCANCODE_CAPSLOCK}};
  for (const auto &t : table)
    if (t.sym == sym) return t.scancode;
  return SDL_SCANCODE_UNKNOWN;
}

}  // namespace

bool x11MadeUpKeyAtCapsLock(SDL_Window *window, SDL_Scancode scancode) {
  if (g_notedKey == NotedKey::kPress) return false;  // a real press
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display *d = info.info.x11.display;
  const unsigned caps = capsLockKeycode(d);
  if (caps == 0 || scancode != scancodeOfSymbol(XkbKeycodeToKeysym(d, KeyCode(caps), 0, 0))) return false;
  char down[32];
  XQueryKeymap(d, down);
  return (down[caps / 8] >> (caps % 8)) & 1;
}

bool x11KeyHadAlt(bool down) {
  const bool noted = g_notedKey == (down ? NotedKey::kPress : NotedKey::kRelease);
  g_notedKey = NotedKey::kNone;
  return noted && g_notedAlt;
}

namespace {

// A connection of our own, open from start to exit: at exit SDL's may be
// gone already.
Display *g_capsDisplay = nullptr;
bool g_capsWasOn = false;

bool capsLockOn(Display *d) {
  XkbStateRec state;
  return XkbGetState(d, XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask);
}

void putCapsLockBack() {
  if (!g_capsDisplay) return;
  if (capsLockOn(g_capsDisplay) != g_capsWasOn)
    XkbLockModifiers(g_capsDisplay, XkbUseCoreKbd, LockMask, g_capsWasOn ? LockMask : 0);
  XCloseDisplay(g_capsDisplay);  // sends what is pending
  g_capsDisplay = nullptr;
}

}  // namespace

void x11KeepCapsLock() {
  if (g_capsDisplay) return;
  int event, error, major = XkbMajorVersion, minor = XkbMinorVersion, reason;
  g_capsDisplay = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
  if (!g_capsDisplay) return;  // no X server, or one without the keyboard extension
  g_capsWasOn = capsLockOn(g_capsDisplay);
  std::atexit(putCapsLockBack);
}
