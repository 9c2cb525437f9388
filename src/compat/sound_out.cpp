/*
 * Passes the mixer's sound calls straight to the backend's audio functions and keeps no state of
 * its own.
 */
#include "compat/sound_out.h"

#include "compat/backend.h"

bool SoundOutOpen(char *why, int whySize) { return bk::audioOpen(why, whySize); }
int64_t SoundOutKept(int64_t frames) { return bk::audioKept(frames); }
void SoundOutWrite(const int16_t *samples, int frames, bool first) {
  bk::audioWrite(samples, frames, first);
}
void SoundOutClose(void) { bk::audioClose(); }
