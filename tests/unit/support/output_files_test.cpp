// The files the runner writes: opened only when they are regular files
// (never waited on), and the WAV recording's header and its 4 GB room.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/regular_file.h"
#include "support/wav_write.h"

namespace {

// Checks file creation and WAV writing in a folder made for each test and removed after it. One
// test runs CreateRegularFile over a table of paths and compares the reason given and what is left
// on disk. Another writes a short recording from WavCreate through to WavFinish, then reads its
// bytes back with le16 and le32. The last fills in a WavFile by hand and asks WavFit alone, so the
// 4 GB limit is reached without writing any samples.
class OutputFiles : public testing::Test {
 protected:
  const std::string dir = testing::TempDir() + "output_files_" + std::to_string(getpid()) + "/";
  void SetUp() override { ASSERT_EQ(mkdir(dir.c_str(), 0777), 0) << dir; }
  // The folder's name is the same for every test of one process, so without this the next SetUp's
  // mkdir would fail.
  void TearDown() override { std::filesystem::remove_all(dir); }
  static std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(OutputFiles, OnlyARegularFileOrANewOneIsOpenedAndNothingElseIsWaitedOnOrChanged) {
  int reader = -1;  // the FIFO's reader, for the case that has one
  const struct {
    const char *what;
    std::string path;
    std::function<void(const std::string &)> make;
    const char *reason;  // "" when it opens
    bool missing;
  } cases[] = {
      {"a new file", dir + "new.wav", [](const std::string &) {}, "", false},
      {"a file of the name, emptied", dir + "old.wav",
       [](const std::string &p) { std::ofstream(p) << "old contents"; }, "", false},
      {"a FIFO without a reader (which opening without O_NONBLOCK waits for)", dir + "lonely.fifo",
       [](const std::string &p) { mkfifo(p.c_str(), 0666); }, "not a regular file", false},
      {"a FIFO with a reader", dir + "read.fifo",
       [&reader](const std::string &p) {
         mkfifo(p.c_str(), 0666);
         // O_NONBLOCK lets a read-only open return at once without a writer. While this end is
         // open, a write-only open of the FIFO succeeds, so the refusal has to come from the
         // file's type.
         reader = open(p.c_str(), O_RDONLY | O_NONBLOCK);
       },
       "not a regular file", false},
      {"a device", "/dev/null", [](const std::string &) {}, "not a regular file", false},
      {"a folder", dir + "folder", [](const std::string &p) { mkdir(p.c_str(), 0777); }, "a folder, not a file",
       false},
      {"in a folder that is not there", dir + "none/x.wav", [](const std::string &) {},
       "No such file or directory", true},
  };
  for (const auto &c : cases) {
    c.make(c.path);
    // Zeroed, as is after, so a path that stat cannot find compares equal as 0 and 0.
    struct stat before {};
    stat(c.path.c_str(), &before);
    FileProblem problem;
    FILE *f = CreateRegularFile(c.path.c_str(), &problem);
    EXPECT_EQ(problem.reason, c.reason) << c.what;
    EXPECT_EQ(problem.missing, c.missing) << c.what;
    if (*c.reason) {
      EXPECT_EQ(f, nullptr) << c.what;
      struct stat after {};
      stat(c.path.c_str(), &after);
      EXPECT_EQ(after.st_mode, before.st_mode) << c.what << ": left as it was";
      continue;
    }
    ASSERT_NE(f, nullptr) << c.what;
    std::fputs("new", f);
    std::fclose(f);
    // Writing over "old contents" without emptying it first would leave "new contents".
    EXPECT_EQ(contents(c.path), "new") << c.what;
  }
  if (reader >= 0) close(reader);
}

// Each byte goes through uint8_t first: a signed char of 0xff would widen to 0xffffffff and swamp
// the other bytes.
uint32_t le32(const std::string &s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}
uint32_t le16(const std::string &s, size_t at) { return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8; }

TEST_F(OutputFiles, TheWavHeaderDescribesTheFileAsWritten) {
  const std::string path = dir + "sound.wav";
  WavFile w;
  std::string why;
  ASSERT_TRUE(WavCreate(w, path, 48000, &why)) << why;
  const std::vector<int16_t> samples = {1, -1, 300, -300, 32767, -32768};  // three stereo frames
  WavAppend(w, samples.data(), 3);
  WavAppendSilence(w, 97);
  ASSERT_TRUE(WavFinish(w));
  const std::string s = contents(path);
  // 3 + 97 frames of 4 bytes after a 44-byte header make 444 bytes. ASSERT stops a shorter file
  // before the reads below index past its end.
  ASSERT_EQ(s.size(), 44u + 100 * 4);
  EXPECT_EQ(s.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(s, 4), s.size() - 8) << "the RIFF size: the file's less 8";
  EXPECT_EQ(s.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(s, 16), 16u);
  EXPECT_EQ(le16(s, 20), 1u) << "integer samples";
  EXPECT_EQ(le16(s, 22), 2u) << "channels";
  EXPECT_EQ(le32(s, 24), 48000u) << "rate";
  EXPECT_EQ(le16(s, 32), 4u) << "block align: 2 channels of 2 bytes";
  EXPECT_EQ(le32(s, 28), 48000u * 4) << "byte rate: rate x block align";
  EXPECT_EQ(le16(s, 34), 16u) << "bits per sample";
  EXPECT_EQ(s.substr(36, 4), "data");
  EXPECT_EQ(le32(s, 40), s.size() - 44) << "the data size";
  // 300 is 0x012c, stored 2c 01, and -300 is 0xfed4, stored d4 fe. The length 12 is given because
  // the literal holds zero bytes, where a plain C string would end.
  EXPECT_EQ(s.substr(44, 12), std::string("\x01\x00\xff\xff\x2c\x01\xd4\xfe\xff\x7f\x00\x80", 12));
}

// The RIFF size, 36 bytes more than the samples', is 32-bit: the most a
// file holds is the whole frames whose bytes and those 36 fit.
TEST_F(OutputFiles, TheWavTakesFramesUpTo4GBExactlyAndSaysOnceThatItIsFull) {
  // 4294967259 / 4 rounds down to 1073741814 frames, or 4294967256 bytes. With the 36 that is
  // 4294967292; one more frame would make 2^32, which wraps to 0.
  const uint64_t most = (0xFFFFFFFFull - 36) / 4;
  WavFile w;
  w.path = "x.wav";
  w.frames = most - 10;
  testing::internal::CaptureStderr();
  EXPECT_EQ(WavFit(w, 10), 10u) << "exactly what still fits";
  EXPECT_FALSE(w.full);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(WavFit(w, 11), 10u) << "one more than fits";
  EXPECT_TRUE(w.full);
  // The capture started before the last call covers this one too, so a second message would fail
  // the comparison.
  w.frames = most;
  EXPECT_EQ(WavFit(w, 1), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "skyvex-run: the sound file x.wav is full (4 GB); the rest of the run is left out\n");
}

}  // namespace
