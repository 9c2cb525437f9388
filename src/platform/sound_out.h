// The sound output the game's mixer writes to: the backend's sound device
// (the SDL2 backend) or its recording (the headless backend).
#pragma once
#include <cstdint>

// Opens it; false when there is none, with the reason in `why`.
bool SoundOutOpen(char *why, int whySize);
// The next `frames` stereo frames (left, right interleaved), in the order
// they are to be heard.
void SoundOutWrite(const int16_t *samples, int frames);
// A real-time device takes each frame's stretch in one piece of at most
// this many frames (only the newest part of a longer stretch is worth
// mixing); 0 for a recording, which keeps every frame in pieces of any size.
int SoundOutLatest(void);
void SoundOutClose(void);
