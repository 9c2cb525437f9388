// The SDL2 backend's sound device, and its one key.
#pragma once
#include <SDL.h>

// Alt+M, a system key like Alt+Enter: the game never sees it. Mutes the
// device or lets it be heard again.
void sdlAudioMuteKey(const SDL_KeyboardEvent &key);
