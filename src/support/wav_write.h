// A WAV file of 16-bit stereo frames, written as they come; the sizes in
// its header are filled in when it is finished.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct WavFile {
  std::FILE *f = nullptr;
  std::string path;
  int rate = 0;
  uint64_t frames = 0;    // frames written so far
  bool full = false;      // the format's 4 GB limit was reached
};

// Creates the file with an empty header; false, with *why saying in a few
// words what is wrong, when it cannot be written or is no regular file.
bool WavCreate(WavFile &w, const std::string &path, int rate, std::string *why);
// How many of `frames` more still fit (the format's sizes are 32-bit); the
// first time not all do, it says so on standard error.
uint64_t WavFit(WavFile &w, uint64_t frames);
void WavAppend(WavFile &w, const int16_t *samples, uint64_t frames);
void WavAppendSilence(WavFile &w, uint64_t frames);
// Writes the sizes and closes it; false (with a line on standard error)
// when the file could not be written whole.
bool WavFinish(WavFile &w);
