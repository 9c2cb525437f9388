// Demo files: what is written is read back the same, a file cut anywhere
// is either refused in its header or plays to its last whole frame, and
// each kind of damage is refused with the offset of the byte at fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/demo_file.h"

namespace {

// Builds one small recording in memory from fixed parts, then reads it back whole, cut short,
// damaged and from disk. Header and Frame supply the contents, Recording encodes them into bytes
// and Parse turns bytes into a recording again. The tests on cuts and damage work out byte offsets
// from these contents, so a longer name or one more message here moves the offsets they rely on.
DemoHeader Header() {
  DemoHeader h;
  h.programVersion = "1.0.0";
  h.width = 1001;
  h.height = 751;
  // The lengths matter: the version's 5 letters put the picture size at byte 10 + 1 + 5 = 16 and
  // the model count at 20, and the 12 letters of the first name put its presence byte at 21 + 1 +
  // 12 = 34.
  h.models = {{"mainship.lwo", true, 1234, 0xdeadbeef}, {"tank.lwo", false, 0, 0}};
  h.seed = 4000000000u;
  h.mouseXScale = -7.5f;
  h.mouseYScale = 3;
  // The four flags alternate, so two neighbours swapped in writing or reading would show.
  h.invertMouseY = true;
  h.keyboardFire = false;
  h.keysAtStart = true;
  h.cameraMovesOn = false;
  h.keyPlaces = {'W', 0, 255};
  h.joysticks = 16;
  return h;
}

// A frame with one message and one read of every kind.
DemoFrame Frame(double dt, double gameTime) {
  DemoFrame f;
  f.dt = dt;
  f.gameTime = gameTime;
  f.messages = {{DemoMessageType::keyDown, 'Y', true},
                {DemoMessageType::keyUp, 255, false},
                {DemoMessageType::focus, 0, true}};
  DemoRead mouse, buttons, joy, caps;
  mouse.type = DemoReadType::mouseMotion;
  float dx = -3, dy = 16777216;
  // The values are 32-bit words, so the floats go in bit for bit; a plain assignment would convert
  // them to whole numbers.
  std::memcpy(&mouse.values[0], &dx, 4);
  std::memcpy(&mouse.values[1], &dy, 4);
  buttons.type = DemoReadType::mouseButtons;
  buttons.values[0] = 3;
  joy.type = DemoReadType::joystick;
  caps.type = DemoReadType::joystickCaps;
  caps.values[0] = 1;
  // One loop fills both reads: the joystick has 10 values, up to 9001, and the caps have 13, of
  // which the first is set above and the last is 65535 - 12 = 65523. Each value differs from its
  // neighbours, so a shifted read is noticed.
  for (int i = 0; i < 13; i++) {
    if (i < 10) joy.values[i] = uint32_t(1000 * i + 1);
    if (i > 0) caps.values[i] = uint32_t(65535 - i);
  }
  f.reads = {mouse, buttons, joy, caps};
  // Repeats the field's number in each byte: field 3 gets 0x03030303.
  for (int i = 0; i < kDemoFields; i++) f.fieldDigests.push_back(uint32_t(0x01010101u * uint32_t(i)));
  f.entityDigests = {7, 65535, 0};
  return f;
}

// Both frames encode to the same length, since only their times differ, and the tests below count
// on that. The 2 in the end mark must match the number of frames; a recording whose end counts 3
// is refused.
std::string Recording() {
  return DemoEncodeHeader(Header()) + DemoEncodeFrame(Frame(0.016, 0.016)) + DemoEncodeFrame(Frame(0, 0.016)) +
         DemoEncodeEnd(DemoEnd::closed, 2);
}

bool Parse(const std::string &bytes, DemoRecording *r, std::string *error) {
  return DemoParse(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), r, error);
}

// Returns nothing because gtest's ASSERT macros need a void function. They check the sizes first,
// so the loops cannot run past the end of b; a failed one leaves this function but not the test
// that called it.
void ExpectSameFrame(const DemoFrame &a, const DemoFrame &b) {
  EXPECT_EQ(a.dt, b.dt);
  EXPECT_EQ(a.gameTime, b.gameTime);
  ASSERT_EQ(a.messages.size(), b.messages.size());
  for (size_t i = 0; i < a.messages.size(); i++) {
    EXPECT_EQ(a.messages[i].type, b.messages[i].type) << i;
    EXPECT_EQ(a.messages[i].key, b.messages[i].key) << i;
    EXPECT_EQ(a.messages[i].flag, b.messages[i].flag) << i;
  }
  ASSERT_EQ(a.reads.size(), b.reads.size());
  for (size_t i = 0; i < a.reads.size(); i++) {
    EXPECT_EQ(a.reads[i].type, b.reads[i].type) << i;
    // A read has room for more values than most types use, so only the count for its type is
    // compared: 1 for mouse buttons, 10 for a joystick.
    for (int k = 0; k < kDemoReadValues[int(a.reads[i].type)]; k++) EXPECT_EQ(a.reads[i].values[k], b.reads[i].values[k]) << i << " " << k;
  }
  EXPECT_EQ(a.fieldDigests, b.fieldDigests);
  EXPECT_EQ(a.entityDigests, b.entityDigests);
}

TEST(DemoFile, WhatIsWrittenIsReadBackTheSame) {
  DemoRecording r;
  std::string error;
  ASSERT_TRUE(Parse(Recording(), &r, &error)) << error;
  const DemoHeader want = Header();
  EXPECT_EQ(r.header.programVersion, want.programVersion);
  EXPECT_EQ(r.header.width, want.width);
  EXPECT_EQ(r.header.height, want.height);
  ASSERT_EQ(r.header.models.size(), 2u);
  EXPECT_EQ(r.header.models[0].name, "mainship.lwo");
  EXPECT_TRUE(r.header.models[0].present);
  EXPECT_EQ(r.header.models[0].size, 1234u);
  EXPECT_EQ(r.header.models[0].checksum, 0xdeadbeefu);
  EXPECT_FALSE(r.header.models[1].present);
  EXPECT_EQ(r.header.seed, want.seed);
  EXPECT_EQ(r.header.mouseXScale, want.mouseXScale);
  EXPECT_EQ(r.header.mouseYScale, want.mouseYScale);
  EXPECT_TRUE(r.header.invertMouseY);
  EXPECT_FALSE(r.header.keyboardFire);
  EXPECT_TRUE(r.header.keysAtStart);
  EXPECT_FALSE(r.header.cameraMovesOn);
  EXPECT_EQ(r.header.keyPlaces, want.keyPlaces);
  EXPECT_EQ(r.header.joysticks, 16u);
  ASSERT_EQ(r.frames.size(), 2u);
  ExpectSameFrame(r.frames[0], Frame(0.016, 0.016));
  ExpectSameFrame(r.frames[1], Frame(0, 0.016));
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.how, DemoEnd::closed);
  EXPECT_EQ(r.cutAt, -1);
}

// A program killed while writing leaves a file cut anywhere: in the header
// it is refused, past it every whole frame plays and the cut is told.
TEST(DemoFile, AFileCutAnywhereIsRefusedInItsHeaderOrKeepsItsWholeFrames) {
  const std::string whole = Recording();
  const size_t header = DemoEncodeHeader(Header()).size();
  const size_t frame = DemoEncodeFrame(Frame(0.016, 0.016)).size();
  for (size_t n = 0; n < whole.size(); n++) {
    DemoRecording r;
    std::string error;
    const bool ok = Parse(whole.substr(0, n), &r, &error);
    if (n < header) {
      EXPECT_FALSE(ok) << n;
      EXPECT_NE(error.find("cut short in"), std::string::npos) << n << ": " << error;
      continue;
    }
    ASSERT_TRUE(ok) << n << ": " << error;
    // Rounds down to the frames that are complete. The cap of 2 below is for cuts inside the end
    // mark, whose bytes are no frame.
    const size_t whole_frames = (n - header) / frame;
    EXPECT_EQ(r.frames.size(), whole_frames < 2 ? whole_frames : 2) << n;
    EXPECT_FALSE(r.ended) << n;
    // A cut exactly between records leaves no partial one, so cutAt stays -1 and only the missing
    // end mark tells of it. Otherwise cutAt is where the broken record starts: one byte into the
    // second frame gives header + frame.
    const bool atBoundary = n == header || n == header + frame || n == header + 2 * frame;
    EXPECT_EQ(r.cutAt, atBoundary ? -1 : (long long)(header + r.frames.size() * frame)) << n;
  }
}

TEST(DemoFile, EachImpossibleValueIsRefusedAtItsByte) {
  const std::string good = Recording();
  const size_t h = DemoEncodeHeader(Header()).size();
  // A record opens with a kind byte and a 4-byte length. The offsets below follow the layout: two
  // 8-byte times, a 2-byte count with three 4-byte messages, then a 2-byte count with the reads,
  // each a type byte and 4 bytes a value.
  const size_t body = h + 5;             // the first frame's body
  const size_t messages = body + 16;     // its message count, then the messages
  const size_t reads = messages + 2 + 3 * 4;
  const size_t fields = reads + 2 + (1 + 8) + (1 + 4) + (1 + 40) + (1 + 52);
  const size_t entities = fields + 1 + 4 * kDemoFields;
  // Any times will do here, as they don't change a frame's length.
  const size_t end = h + 2 * DemoEncodeFrame(Frame(0, 0)).size();
  const double nan = std::nan("");
  std::string nanBytes(reinterpret_cast<const char *>(&nan), 8);
  const struct {
    const char *what;
    size_t at;           // where the change starts
    // Bytes that include a zero are given with their length, or the string would end at the zero.
    // Numbers are stored low byte first: 2c 01 is 300.
    std::string bytes;   // what it writes there
    // Not always the byte changed: a bad height is written at 18 but reported at 16, where the
    // picture size starts, and a bad clock is reported at the start of the frame's body.
    size_t reported;     // the byte the error names
    const char *says;
  } cases[] = {
      {"no magic", 0, "SKYVXDEN", 0, "not a recording"},
      {"a newer format", 8, std::string("\x02\x00", 2), 8, "format version 2"},
      {"a picture 5 high", 10 + 1 + 5 + 2, std::string("\x05\x00", 2), 16, "picture size 1001x5"},
      {"17 models", 20, "\x11", 20, "17 models"},
      {"a model's presence 2", 21 + 1 + 12, "\x02", 34, "presence"},
      {"keys_at_start 2", 75, "\x02", 75, "keys_at_start"},
      {"camera_moves_on 2", 76, "\x02", 76, "camera_moves_on"},
      {"65 key places", 77, "\x41", 77, "65 key places"},
      {"a negative frame length", h + 1, "\xff\xff\xff\xff", h + 1, "a record of -1 bytes"},
      {"a frame past the largest", h + 1, std::string("\x01\x00\x10\x00", 4), h + 1, "a record of 1048577"},
      {"an unknown record", h, "X", h, "record kind 88"},
      {"a step that is no number", body, nanBytes, body, "negative or no number"},
      {"a negative clock", body + 15, "\x80", body, "negative or no number"},
      {"a message count overrunning", messages, std::string("\xff\x7f", 2), messages, "overruns its frame"},
      {"a key code out of range", messages + 3, std::string("\x2c\x01", 2), messages + 3, "key code 300"},
      {"a message type 9", messages + 2, "\x09", messages + 2, "message type 9"},
      {"a repeat flag of 2", messages + 5, "\x02", messages + 5, "flag"},
      {"a read type 7", reads + 2, "\x07", reads + 2, "read type 7"},
      {"mouse buttons 4", reads + 2 + 9 + 1, "\x04", reads + 2 + 9, "mouse buttons 4"},
      {"15 field digests", fields, "\x0f", fields, "15 field digests"},
      {"an entity count overrunning", entities, std::string("\x00\x01", 2), entities, "overruns its frame"},
      {"no entity digests", entities, std::string("\x00\x00", 2), entities, "no entity digests"},
      {"an end of another kind", end + 5, "\x07", end + 5, "an end of kind 7"},
      {"an end counting 3 frames", end + 6, "\x03", end + 6, "counts 3 frames"},
  };
  for (const auto &c : cases) {
    std::string bad = good;
    // Replaces as many bytes as it writes, so all later offsets still hold.
    bad.replace(c.at, c.bytes.size(), c.bytes);
    DemoRecording r;
    std::string error;
    EXPECT_FALSE(Parse(bad, &r, &error)) << c.what;
    // rfind from position 0 matches only at the very start, so the message must begin with the
    // offset.
    EXPECT_EQ(error.rfind("byte " + std::to_string(c.reported) + ": ", 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  DemoRecording r;
  std::string error;
  EXPECT_FALSE(Parse(good + "F", &r, &error));
  EXPECT_EQ(error, "byte " + std::to_string(good.size()) + ": a record after the end mark");
}

// Each record is on disk once written: a program killed after it loses none.
TEST(DemoFile, TheWriterLeavesEveryRecordOnDiskAsItGoesAndRefusesAFolder) {
  // The process number keeps test runs going on at the same time out of each other's folder.
  const std::string dir = testing::TempDir() + "demo_file_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/a.dem";
  DemoWriter w;
  std::string why;
  ASSERT_TRUE(w.open(path, &why)) << why;
  ASSERT_TRUE(w.write(DemoEncodeHeader(Header())));
  ASSERT_TRUE(w.write(DemoEncodeFrame(Frame(0.016, 0.016))));
  DemoRecording r;
  std::string error;
  // Read while the writer is still open; closing it first would hide records still waiting in a
  // buffer.
  ASSERT_TRUE(DemoReadFile(path, &r, &error)) << error;
  EXPECT_EQ(r.frames.size(), 1u);
  EXPECT_FALSE(r.ended);
  w.close();

  DemoWriter folder;
  EXPECT_FALSE(folder.open(dir, &why));
  EXPECT_EQ(why, "a folder, not a file");
  EXPECT_FALSE(DemoReadFile(dir + "/none.dem", &r, &error));
  // The reader puts the path before the reason, while the writer's message above is the reason
  // alone.
  EXPECT_EQ(error, dir + "/none.dem: No such file or directory");
  std::filesystem::remove_all(dir);
}

}  // namespace
