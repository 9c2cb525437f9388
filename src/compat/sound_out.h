// The sound output the game's mixer writes to: the backend's sound device
// (the SDL2 backend) or its recording (the headless backend).
#pragma once
#include <cstdint>

// Opens it; false when there is none, with the reason in `why`.
bool SoundOutOpen(char *why, int whySize);
// Of a frame's stretch of `frames` frames, how many of the newest the
// output keeps (the rest need not be mixed): a real-time device plays
// only the end of a long one, a recording stops at its size limit.
int64_t SoundOutKept(int64_t frames);
// The kept frames of a stretch (left, right interleaved), in order and in
// pieces; `first` marks a stretch's first piece.
void SoundOutWrite(const int16_t *samples, int frames, bool first);
void SoundOutClose(void);
