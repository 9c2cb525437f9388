/*
 * Opens a brief connection of its own, lets one round trip deliver the compositor's announcements
 * to a listener, and reduces them to a single answer.
 */
#include "wayland_seat.h"

#include <wayland-client.h>

#include <cstring>

namespace {

void global(void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool *>(data) = true;
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener kListener = {global, globalRemove};

}  // namespace

WaylandSeat waylandSeat() {
  wl_display *display = wl_display_connect(nullptr);
  if (!display) return WaylandSeat::Unreachable;
  bool seat = false;
  wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &seat);
  // The flag can be read only after this wait: the announcements reach kListener here, not when
  // the listener is added.
  bool ok = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!ok) return WaylandSeat::Unreachable;
  return seat ? WaylandSeat::Present : WaylandSeat::None;
}
