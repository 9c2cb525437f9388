// A look at the Wayland compositor before SDL opens it: whether it can be
// reached at all (so that a wrong WAYLAND_DISPLAY is reported in our own
// words, without the Wayland library's), and whether it offers an input
// seat (SDL releases before 2.30 crash in SDL_Init without one, as under a
// headless or kiosk compositor without keyboard and pointer).
#pragma once
#include <string>

enum class WaylandSeat { Unreachable, None, Present };

// Connects to the compositor WAYLAND_DISPLAY names and reads its globals.
// When it cannot be reached, *why (if given) says why.
WaylandSeat waylandSeat(std::string *why = nullptr);
