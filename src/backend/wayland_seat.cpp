/*
 * Opens a short connection of its own to the compositor, lets one round trip bring in the
 * announced globals, and closes it again before answering. The registry listener reports through
 * its data pointer, which is a bool on waylandSeat's stack, so the connection must not outlive the
 * call.
 */
#include "backend/wayland_seat.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void global(void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool *>(data) = true;
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener kListener = {global, globalRemove};

// The library's messages: none while we only look, then to standard error
// as the library's own handler writes them.
void quiet(const char *, va_list) {}
void toStandardError(const char *format, va_list args) { std::vfprintf(stderr, format, args); }

}  // namespace

WaylandSeat waylandSeat(std::string *why) {
  const char *name = std::getenv("WAYLAND_DISPLAY");
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  // A display named relative to the runtime folder needs that folder.
  if (name && name[0] != '/' && (!runtime || !*runtime)) {
    if (why) *why = "XDG_RUNTIME_DIR is not set";
    return WaylandSeat::Unreachable;
  }
  wl_log_set_handler_client(quiet);
  wl_display *display = wl_display_connect(nullptr);
  // Kept at once, since later library calls may change errno before strerror reads it.
  const int error = errno;
  // Put back before display is tested, so that the failure return leaves the messages on too.
  wl_log_set_handler_client(toStandardError);
  if (!display) {
    if (why) *why = std::strerror(error);
    return WaylandSeat::Unreachable;
  }
  bool seat = false;
  wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &seat);
  // The globals arrive as events; the round trip dispatches them before it returns, so seat is
  // settled here.
  bool ok = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!ok) {
    if (why) *why = "it does not answer";
    return WaylandSeat::Unreachable;
  }
  return seat ? WaylandSeat::Present : WaylandSeat::None;
}
