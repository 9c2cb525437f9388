/*
 * Each call goes straight to the backend's audio functions with its arguments unchanged; no state
 * is kept here.
 */
#include "sound_out.h"

#include "backend/backend.h"

bool SoundOutOpen(char *why, int whySize) { return bk::audioOpen(why, whySize); }
void SoundOutWrite(const int16_t *samples, int frames) { bk::audioWrite(samples, frames); }
int SoundOutLatest(void) { return bk::audioLatest(); }
void SoundOutClose(void) { bk::audioClose(); }
