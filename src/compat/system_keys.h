// The system keys: keys pressed with Alt, Alt itself, F10, and Super,
// which the desktops keep for themselves. The game
// gets them as WM_SYSKEYDOWN and WM_SYSKEYUP, which it leaves alone, so
// they never count as its keys (before Caps Lock they do not end it).
// Four act here, the same whichever backend reports them: Alt+Enter puts
// the display at full screen and back, Alt+S saves the picture shown as a
// screenshot, Alt+M mutes the sound and brings it back, and Alt+G lets the
// pointer go or takes it. Each acts on its first press; its auto-repeats
// and its key-up do nothing more.
#pragma once
#include "compat/backend.h"

// Whether the key event (EV_KEYDOWN or EV_KEYUP) is a system key; acts on
// it when it is one of the four. A Return pressed with Alt belongs to
// Alt+Enter until it is released: when Alt is let go first, its
// auto-repeats and key-up, which then come without Alt, are system keys
// too.
bool SystemKey(const bk::Event &e);
