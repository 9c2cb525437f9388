// Demo files: what a run of the game depended on, frame by frame, and a
// digest of the world after every frame, so that a run can be played
// again and shown to be the same. The layout is in docs/demos.md; every
// number is little-endian. This module knows the bytes only; what the
// game records and how it digests its world is game/demo.*.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

constexpr char kDemoMagic[8] = {'S', 'K', 'Y', 'V', 'X', 'D', 'E', 'M'};
constexpr uint16_t kDemoFormatVersion = 1;
constexpr size_t kDemoMaxModels = 16;
constexpr size_t kDemoMaxKeys = 64;           // the game's keys a header places
constexpr size_t kDemoMaxText = 64;          // a version or a model's name, in bytes
constexpr uint32_t kDemoMaxRecord = 1 << 20;  // a frame's bytes; a longer one is damage
constexpr long long kDemoMaxFile = 1LL << 30; // a longer file is not read
constexpr int kDemoFields = 16;               // the world digest's fields (game/demo.cpp names them)

// A model file as the recording program found it: its size and FNV-1a
// digest, or not there at all.
struct DemoModel {
  std::string name;
  bool present = false;
  uint32_t size = 0, checksum = 0;
};

struct DemoHeader {
  std::string programVersion;
  uint16_t width = 640, height = 480;  // the picture drawn, 0 x 0 the display's own (playback may draw another)
  std::vector<DemoModel> models;
  uint32_t seed = 0;
  // The settings that change what the world does.
  float mouseXScale = 10, mouseYScale = 1;
  bool invertMouseY = false, keyboardFire = true;
  bool keysAtStart = false;
  bool cameraMovesOn = true;  // camera_moves_on
  // The key each of the game's keys is at (keys_forward = W, ...), in the
  // order of support/game_keys.h: a virtual-key code, 0 for none.
  std::vector<uint8_t> keyPlaces;
  uint32_t joysticks = 0;  // joystick numbers the system served at start-up
};

// A window message the frame loop handed to the game.
enum class DemoMessageType : uint8_t { keyDown = 1, keyUp = 2, focus = 3 };
struct DemoMessage {
  DemoMessageType type = DemoMessageType::keyDown;
  uint16_t key = 0;  // the virtual-key code, below 256; 0 for focus
  bool flag = false; // key down: an auto-repeat; focus: gained (else lost)
};

// One read of an input device, in the order the game made them.
enum class DemoReadType : uint8_t { mouseMotion = 1, mouseButtons = 2, joystick = 3, joystickCaps = 4 };
// How many 32-bit values each kind of read holds:
//   mouseMotion: the X and Y movement (float bits);
//   mouseButtons: the button bits;
//   joystick: the read's result, X Y Z R U V, buttons, buttons down, hat;
//   joystickCaps: 1 read (0 no device), then Xmin Xmax Ymin Ymax Zmin Zmax
//   Rmin Rmax Umin Umax Vmin Vmax.
constexpr int kDemoReadValues[5] = {0, 2, 1, 10, 13};
struct DemoRead {
  DemoReadType type = DemoReadType::mouseMotion;
  uint32_t values[13] = {};
};

struct DemoFrame {
  double dt = 0, gameTime = 0;  // the frame's step and the game clock after it (seconds)
  std::vector<DemoMessage> messages;
  std::vector<DemoRead> reads;
  // The world after the frame: a digest of each field over every entity
  // (kDemoFields of them), which tells whether the world is the same, and
  // a short one of each entity over its fields, the camera first, which
  // tells which entity differs.
  std::vector<uint32_t> fieldDigests;
  std::vector<uint16_t> entityDigests;
};

// How a recording ended (its end mark): the program quit after the last
// frame, a window was closed before the next one's passes, or the user
// ended a recording saved with Alt+R (Alt+R again) and the run went on.
enum class DemoEnd : uint8_t { quit = 1, closed = 2, stopped = 3 };

// FNV-1a over bytes, continuing from h (2166136261 to start).
uint32_t DemoDigest(const void *bytes, size_t n, uint32_t h = 2166136261u);

// Each record's bytes as the file holds them.
std::string DemoEncodeHeader(const DemoHeader &h);
std::string DemoEncodeFrame(const DemoFrame &f);
std::string DemoEncodeEnd(DemoEnd how, uint32_t frames);

// A file written as the run goes: each record is written and flushed at
// once, so a program killed while recording leaves every whole frame.
class DemoWriter {
 public:
  ~DemoWriter();
  // False, with *why saying why, when path cannot be written.
  bool open(const std::string &path, std::string *why);
  // A new file DIR/skyvex-YYYYMMDD-HHMMSS.dem in local time, with -2, -3,
  // ... before the extension when that name is taken: an existing file is
  // never replaced. True and the path in *result, or false and the reason.
  bool openNew(const std::string &dir, std::time_t when, std::string *result);
  bool isOpen() const { return f_ != nullptr; }
  // False once a write failed (the file is then closed).
  bool write(const std::string &record);
  void close();

 private:
  FILE *f_ = nullptr;
};

// The folder Alt+R saves recordings in, made when missing: skyvex/demos
// in dataHome ($XDG_DATA_HOME) when it is an absolute path, else in
// home/.local/share. Empty when there is none or it cannot be made.
std::string DemoFolder(const char *dataHome, const char *home);

// A whole file, read.
struct DemoRecording {
  DemoHeader header;
  std::vector<DemoFrame> frames;
  bool ended = false;          // the end mark was read
  DemoEnd how = DemoEnd::quit;
  long long cutAt = -1;        // where a record cut short starts, -1 when none is
};

// Reads a file's bytes. False, with *error "byte N: what is wrong" (the
// offset of the first wrong byte), when they are no recording, are cut
// short in the header or hold an impossible value. A file cut short inside
// a frame is a recording to its last whole frame, with cutAt set.
bool DemoParse(const unsigned char *data, size_t size, DemoRecording *out, std::string *error);
// The same from a file: *error then starts with the file's name.
bool DemoReadFile(const std::string &path, DemoRecording *out, std::string *error);
