// A look at the Wayland compositor before SDL opens it: SDL releases
// before 2.30 crash in SDL_Init when the compositor offers no input seat
// (a headless or kiosk compositor without keyboard and pointer).
#pragma once

enum class WaylandSeat { Unreachable, None, Present };

// Connects to the compositor WAYLAND_DISPLAY names and reads its globals.
WaylandSeat waylandSeat();
