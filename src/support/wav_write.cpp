/*
 * Streams 16-bit stereo sound into a file whose length is known only at the end. WavCreate puts
 * down a header for zero frames, the append functions send their frames through WavFit to Write,
 * which adds them to w.frames, and WavFinish goes back to the start to write the header again from
 * that count. A null w.f means no file is open: appending then does nothing and finishing
 * succeeds.
 */
#include "support/wav_write.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/regular_file.h"

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;
// RIFF and WAVE take 12 bytes, the format chunk 24 and the data chunk's heading 8; the samples
// follow at once.
constexpr uint32_t kHeaderBytes = 44;
// The RIFF size field holds the file's size less 8 bytes in 32 bits.
constexpr uint64_t kMaxFrames = (0xFFFFFFFFull - (kHeaderBytes - 8)) / kBytesPerFrame;

// The format is little-endian whatever the machine.
void Put16(unsigned char *p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(unsigned char *p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

void Header(unsigned char (&h)[kHeaderBytes], int rate, uint64_t frames) {
  // Fits in 32 bits because WavFit stops at kMaxFrames: 1073741814 frames make 4294967256 bytes,
  // and 36 more for the RIFF size still fit.
  uint32_t data = uint32_t(frames * kBytesPerFrame);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, kHeaderBytes - 8 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);  // size of the format chunk
  Put16(h + 20, 1);   // integer samples
  Put16(h + 22, kChannels);
  Put32(h + 24, uint32_t(rate));
  Put32(h + 28, uint32_t(rate) * kBytesPerFrame);
  Put16(h + 32, kBytesPerFrame);
  Put16(h + 34, 16);  // bits per sample
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
}

// samples: null for silence.
void Write(WavFile &w, const int16_t *samples, uint64_t frames) {
  unsigned char buf[4096];
  uint64_t done = 0;
  while (done < frames) {
    // The buffer holds 1024 frames, so 2500 go out as 1024, 1024 and 452.
    uint64_t n = std::min<uint64_t>(frames - done, sizeof buf / kBytesPerFrame);
    for (uint64_t i = 0; i < n * kChannels; i++)
      Put16(buf + 2 * i, samples ? uint16_t(samples[done * kChannels + i]) : 0);
    // A failed write sets the stream's error flag, which WavFinish tests.
    std::fwrite(buf, kBytesPerFrame, size_t(n), w.f);
    done += n;
  }
  w.frames += frames;
}

}  // namespace

bool WavCreate(WavFile &w, const std::string &path, int rate, std::string *why) {
  w = WavFile{};
  w.path = path;
  w.rate = rate;
  FileProblem problem;
  w.f = CreateRegularFile(path.c_str(), &problem);
  if (!w.f) {
    *why = problem.reason;
    return false;
  }
  unsigned char h[kHeaderBytes];
  Header(h, rate, 0);
  if (std::fwrite(h, 1, sizeof h, w.f) == sizeof h) return true;
  *why = std::strerror(errno);
  // Closed only after errno has been read, as fclose may change it.
  std::fclose(w.f);
  w.f = nullptr;
  return false;
}

uint64_t WavFit(WavFile &w, uint64_t frames) {
  uint64_t room = kMaxFrames - w.frames;
  if (frames <= room) return frames;
  if (!w.full)
    std::fprintf(stderr, "skyvex-run: the sound file %s is full (4 GB); the rest of the run is left out\n",
                 w.path.c_str());
  w.full = true;
  return room;
}

void WavAppend(WavFile &w, const int16_t *samples, uint64_t frames) {
  if (w.f) Write(w, samples, WavFit(w, frames));
}

void WavAppendSilence(WavFile &w, uint64_t frames) {
  if (w.f) Write(w, nullptr, WavFit(w, frames));
}

bool WavFinish(WavFile &w) {
  if (!w.f) return true;
  unsigned char h[kHeaderBytes];
  Header(h, w.rate, w.frames);
  // Unlike rewind, fseek leaves the error flag from earlier writes standing for the ferror test.
  bool ok = std::fseek(w.f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, w.f) == sizeof h;
  ok = !std::ferror(w.f) && ok;
  // fclose comes before the && so that the file is closed even after a failure.
  ok = std::fclose(w.f) == 0 && ok;
  w.f = nullptr;
  if (!ok) std::fprintf(stderr, "skyvex-run: cannot write the sound file %s\n", w.path.c_str());
  return ok;
}
