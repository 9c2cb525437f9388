/*
 * Turns a recording into bytes and back. The encoders build each piece as a string with the put
 * helpers, and DemoWriter appends such strings to a file without checking their order, so its
 * caller must write the header, then the frames, then the end mark. On the way back DemoReadFile
 * loads the file and DemoParse walks it record by record, with a Cursor that checks each read
 * against its bounds and keeps the first error. Nothing in the bytes names a field, so encoder and
 * parser must change together.
 */
#include "support/demo_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "support/regular_file.h"

namespace {

// The records after the header: a kind byte, the body's length, the body.
constexpr uint8_t kFrameRecord = 'F';
constexpr uint8_t kEndRecord = 'E';

// The picture's size and the mouse scales as the settings allow them.
constexpr int kLeastSide = 16, kMostSide = 8192;
constexpr float kMostScale = 1000;

void put8(std::string &s, uint8_t v) { s.push_back(char(v)); }
// Low byte first: 0x1234 is stored as 34 12. The wider put functions build on this order, and
// Cursor's reads reverse it.
void put16(std::string &s, uint16_t v) {
  put8(s, uint8_t(v));
  put8(s, uint8_t(v >> 8));
}
void put32(std::string &s, uint32_t v) {
  put16(s, uint16_t(v));
  put16(s, uint16_t(v >> 16));
}
// Stores the bit pattern itself, so f32 gives back exactly the same value, with no rounding.
void putFloat(std::string &s, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  put32(s, bits);
}
void putDouble(std::string &s, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  put32(s, uint32_t(bits));
  put32(s, uint32_t(bits >> 32));
}
// Longer text is cut to kDemoMaxText bytes, which keeps the length within its one byte and within
// what Cursor::text accepts.
void putText(std::string &s, const std::string &t) {
  size_t n = t.size() < kDemoMaxText ? t.size() : kDemoMaxText;
  put8(s, uint8_t(n));
  s.append(t, 0, n);
}

// Five bytes go before the body: the kind and a 32-bit length that does not count those five.
// DemoParse relies on this to step from record to record.
std::string record(uint8_t kind, const std::string &body) {
  std::string s;
  put8(s, kind);
  put32(s, uint32_t(body.size()));
  return s + body;
}

// Reads the bytes [at, end) in order. The first problem is kept with the
// offset of the byte it was found at; every read after it gives 0.
class Cursor {
 public:
  Cursor(const unsigned char *data, size_t at, size_t end) : d_(data), at_(at), end_(end) {}
  size_t at() const { return at_; }
  size_t left() const { return end_ - at_; }
  bool failed() const { return !error_.empty(); }
  const std::string &error() const { return error_; }

  // Moving to the end leaves left() at 0, so later reads and loops stop by themselves. Checks made
  // after a read pass an offset saved before it, since at_ has moved past the bad value by then.
  void fail(size_t where, const std::string &what) {
    if (failed()) return;
    error_ = "byte " + std::to_string(where) + ": " + what;
    at_ = end_;
  }
  bool need(size_t n, const char *what) {
    if (failed()) return false;
    if (left() >= n) return true;
    fail(at_, std::string("cut short in ") + what);
    return false;
  }
  uint8_t u8(const char *what) {
    if (!need(1, what)) return 0;
    return d_[at_++];
  }
  uint16_t u16(const char *what) {
    if (!need(2, what)) return 0;
    uint16_t v = uint16_t(d_[at_] | d_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  uint32_t u32(const char *what) {
    if (!need(4, what)) return 0;
    // Each byte is widened before its shift; as a plain int, a byte of 128 or more shifted by 24
    // would reach the sign bit.
    uint32_t v = uint32_t(d_[at_]) | uint32_t(d_[at_ + 1]) << 8 | uint32_t(d_[at_ + 2]) << 16 |
                 uint32_t(d_[at_ + 3]) << 24;
    at_ += 4;
    return v;
  }
  float f32(const char *what) {
    uint32_t bits = u32(what);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  double f64(const char *what) {
    // The two are initialised from left to right, so the low half is read first, as putDouble
    // writes it.
    uint64_t lo = u32(what), hi = u32(what);
    uint64_t bits = lo | hi << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  bool flag(const char *what) {
    size_t where = at_;
    uint8_t v = u8(what);
    if (v > 1) fail(where, std::string(what) + " is " + std::to_string(v) + ", not 0 or 1");
    return v == 1;
  }
  std::string text(const char *what) {
    size_t where = at_;
    uint8_t n = u8(what);
    if (n > kDemoMaxText) fail(where, std::string(what) + " is " + std::to_string(n) + " bytes long");
    if (!need(n, what)) return "";
    std::string s(reinterpret_cast<const char *>(d_ + at_), n);
    at_ += n;
    return s;
  }
  // A count of items of `each` bytes, which must fit in what is left.
  size_t count16(size_t each, const char *what) {
    // With 4 bytes each, a count of 100 needs 400 bytes; if 399 are left, the count itself is
    // refused, at its own offset. A failure gives 0, so the caller's loop does not run.
    size_t where = at_;
    size_t n = u16(what);
    if (!failed() && n * each > left())
      fail(where, std::string(what) + " of " + std::to_string(n) + " overruns its frame");
    return failed() ? 0 : n;
  }

 private:
  const unsigned char *d_;
  size_t at_, end_;
  std::string error_;
};

bool finiteScale(float v) { return std::isfinite(v) && v >= -kMostScale && v <= kMostScale; }

void parseHeader(Cursor &c, DemoHeader *h) {
  // Whatever there is of the magic decides whether this is a recording.
  for (size_t i = 0; i < sizeof kDemoMagic && c.left() > 0; i++)
    if (c.u8("the header") != uint8_t(kDemoMagic[i])) {
      c.fail(0, "not a recording (no demo magic at its start)");
      return;
    }
  // A file holding only "SKY" matches as far as it goes and is reported here as cut short at byte
  // 3; a wrong byte was already refused above.
  if (c.at() < sizeof kDemoMagic) c.fail(c.at(), "cut short in the header");
  size_t where = c.at();
  uint16_t version = c.u16("the header");
  if (!c.failed() && (version == 0 || version > kDemoFormatVersion))
    c.fail(where, "format version " + std::to_string(version) + ", this program reads " +
                      std::to_string(kDemoFormatVersion));
  h->programVersion = c.text("the program's version");
  where = c.at();
  h->width = c.u16("the header");
  h->height = c.u16("the header");
  // Only 0 x 0 is let past the size limits; 0 x 480 is refused.
  const bool native = h->width == 0 && h->height == 0;
  if (!c.failed() && !native && (h->width < kLeastSide || h->width > kMostSide || h->height < kLeastSide ||
                      h->height > kMostSide))
    c.fail(where, "picture size " + std::to_string(h->width) + "x" + std::to_string(h->height));
  where = c.at();
  size_t models = c.u8("the header");
  // Failing also stops the loop below, whose condition tests failed(), so too large a count adds
  // no model.
  if (models > kDemoMaxModels) c.fail(where, std::to_string(models) + " models");
  h->models.clear();
  for (size_t i = 0; i < models && !c.failed(); i++) {
    DemoModel m;
    m.name = c.text("a model's name");
    m.present = c.flag("a model's presence");
    m.size = c.u32("the header");
    m.checksum = c.u32("the header");
    h->models.push_back(m);
  }
  h->seed = c.u32("the header");
  where = c.at();
  h->mouseXScale = c.f32("the header");
  h->mouseYScale = c.f32("the header");
  if (!c.failed() && !(finiteScale(h->mouseXScale) && finiteScale(h->mouseYScale)))
    c.fail(where, "a mouse scale out of range");
  h->invertMouseY = c.flag("invert_mouse_y");
  h->keyboardFire = c.flag("keyboard_fire");
  h->keysAtStart = c.flag("keys_at_start");
  h->cameraMovesOn = c.flag("camera_moves_on");
  where = c.at();
  size_t keys = c.u8("the header");
  if (keys > kDemoMaxKeys) c.fail(where, std::to_string(keys) + " key places");
  h->keyPlaces.clear();
  for (size_t i = 0; i < keys && !c.failed(); i++) h->keyPlaces.push_back(c.u8("the key places"));
  h->joysticks = c.u32("the header");
}

bool validTime(double t) { return std::isfinite(t) && t >= 0; }

// Expects a cursor that ends where the record's body ends. A bad frame leaves f partly filled, so
// the caller must look at c.failed() before using it.
void parseFrame(Cursor &c, DemoFrame *f) {
  size_t where = c.at();
  f->dt = c.f64("a frame");
  f->gameTime = c.f64("a frame");
  if (!c.failed() && !(validTime(f->dt) && validTime(f->gameTime)))
    c.fail(where, "a frame's step or clock is negative or no number");
  size_t messages = c.count16(4, "a message count");
  for (size_t i = 0; i < messages && !c.failed(); i++) {
    DemoMessage m;
    where = c.at();
    uint8_t type = c.u8("a message");
    m.type = DemoMessageType(type);
    size_t keyAt = c.at();
    m.key = c.u16("a message");
    m.flag = c.flag("a message's flag");
    if (type < uint8_t(DemoMessageType::keyDown) || type > uint8_t(DemoMessageType::focus))
      c.fail(where, "message type " + std::to_string(type));
    else if (m.key > 255 || (m.type == DemoMessageType::focus && m.key != 0))
      c.fail(keyAt, "key code " + std::to_string(m.key) + " out of range");
    f->messages.push_back(m);
  }
  // A read's size depends on its type, so the count is held only to a lower bound of one byte
  // each; the u32 calls below catch a frame that is too short.
  size_t reads = c.count16(1, "a read count");
  for (size_t i = 0; i < reads && !c.failed(); i++) {
    DemoRead r;
    where = c.at();
    uint8_t type = c.u8("a read");
    // Tested before type is used as an index, since kDemoReadValues has entries for 0 to 4 only;
    // the break keeps a bad type from getting that far.
    if (type < uint8_t(DemoReadType::mouseMotion) || type > uint8_t(DemoReadType::joystickCaps)) {
      c.fail(where, "read type " + std::to_string(type));
      break;
    }
    r.type = DemoReadType(type);
    for (int k = 0; k < kDemoReadValues[type]; k++) r.values[k] = c.u32("a read");
    // The bits are viewed as floats only to refuse infinities and NaN. The values stay raw bits,
    // so encoding the read again gives the same bytes.
    if (r.type == DemoReadType::mouseMotion) {
      float dx, dy;
      std::memcpy(&dx, &r.values[0], 4);
      std::memcpy(&dy, &r.values[1], 4);
      if (!c.failed() && !(std::isfinite(dx) && std::isfinite(dy))) c.fail(where, "a mouse motion is no number");
    } else if (r.type == DemoReadType::mouseButtons && r.values[0] > 3) {
      c.fail(where, "mouse buttons " + std::to_string(r.values[0]));
    } else if (r.type == DemoReadType::joystickCaps && r.values[0] > 1) {
      c.fail(where, "a joystick capabilities read of " + std::to_string(r.values[0]));
    }
    f->reads.push_back(r);
  }
  where = c.at();
  uint8_t fields = c.u8("a frame's digests");
  if (!c.failed() && fields != kDemoFields)
    c.fail(where, std::to_string(fields) + " field digests, not " + std::to_string(kDemoFields));
  for (int i = 0; i < fields && !c.failed(); i++) f->fieldDigests.push_back(c.u32("a frame's digests"));
  where = c.at();
  size_t entities = c.count16(2, "an entity count");
  if (!c.failed() && entities == 0) c.fail(where, "no entity digests (the camera's at least)");
  for (size_t i = 0; i < entities && !c.failed(); i++) f->entityDigests.push_back(c.u16("a frame's digests"));
  // The body must be used up exactly; bytes left over mean that the record's length and its
  // contents disagree.
  if (!c.failed() && c.left() != 0) c.fail(c.at(), std::to_string(c.left()) + " bytes past a frame's end");
}

}  // namespace

// Passing an earlier result as h continues that digest: "ab" in one call equals "a" and then "b"
// in two. With n at 0, h comes back unchanged.
uint32_t DemoDigest(const void *bytes, size_t n, uint32_t h) {
  const unsigned char *p = static_cast<const unsigned char *>(bytes);
  for (size_t i = 0; i < n; i++) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

std::string DemoEncodeHeader(const DemoHeader &h) {
  std::string s(kDemoMagic, sizeof kDemoMagic);
  put16(s, kDemoFormatVersion);
  putText(s, h.programVersion);
  put16(s, h.width);
  put16(s, h.height);
  // The count written and the loop share this limited number, so a header with 20 models is stored
  // with its first 16, a count parseHeader accepts.
  size_t models = h.models.size() < kDemoMaxModels ? h.models.size() : kDemoMaxModels;
  put8(s, uint8_t(models));
  for (size_t i = 0; i < models; i++) {
    putText(s, h.models[i].name);
    put8(s, h.models[i].present ? 1 : 0);
    put32(s, h.models[i].size);
    put32(s, h.models[i].checksum);
  }
  put32(s, h.seed);
  putFloat(s, h.mouseXScale);
  putFloat(s, h.mouseYScale);
  put8(s, h.invertMouseY ? 1 : 0);
  put8(s, h.keyboardFire ? 1 : 0);
  put8(s, h.keysAtStart ? 1 : 0);
  put8(s, h.cameraMovesOn ? 1 : 0);
  size_t keys = h.keyPlaces.size() < kDemoMaxKeys ? h.keyPlaces.size() : kDemoMaxKeys;
  put8(s, uint8_t(keys));
  for (size_t i = 0; i < keys; i++) put8(s, h.keyPlaces[i]);
  put32(s, h.joysticks);
  return s;
}

std::string DemoEncodeFrame(const DemoFrame &f) {
  std::string b;
  putDouble(b, f.dt);
  putDouble(b, f.gameTime);
  put16(b, uint16_t(f.messages.size()));
  for (const DemoMessage &m : f.messages) {
    put8(b, uint8_t(m.type));
    put16(b, m.key);
    put8(b, m.flag ? 1 : 0);
  }
  put16(b, uint16_t(f.reads.size()));
  for (const DemoRead &r : f.reads) {
    put8(b, uint8_t(r.type));
    // parseFrame sizes the read with the same table. Unused entries of values stay out of the
    // file: a mouseButtons read takes 1 + 4 = 5 bytes.
    for (int i = 0; i < kDemoReadValues[int(r.type)]; i++) put32(b, r.values[i]);
  }
  put8(b, uint8_t(f.fieldDigests.size()));
  for (uint32_t d : f.fieldDigests) put32(b, d);
  put16(b, uint16_t(f.entityDigests.size()));
  for (uint16_t d : f.entityDigests) put16(b, d);
  return record(kFrameRecord, b);
}

// The count must equal the number of frame records written before the mark; DemoParse refuses the
// recording when they differ.
std::string DemoEncodeEnd(DemoEnd how, uint32_t frames) {
  std::string b;
  put8(b, uint8_t(how));
  put32(b, frames);
  return record(kEndRecord, b);
}

DemoWriter::~DemoWriter() { close(); }

// A file already open is closed first, even if the new path then fails. Nothing is written here,
// not even the header.
bool DemoWriter::open(const std::string &path, std::string *why) {
  close();
  FileProblem problem;
  f_ = CreateRegularFile(path.c_str(), &problem);
  if (!f_) *why = problem.reason;
  return f_ != nullptr;
}

bool DemoWriter::write(const std::string &bytes) {
  if (!f_) return false;
  // fwrite may only fill stdio's buffer, so the flush is part of success: it hands the bytes to
  // the system, where they outlast the process. A failure closes the file, and later calls then
  // return false, so no record follows a torn one.
  if (std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size() && std::fflush(f_) == 0) return true;
  close();
  return false;
}

bool DemoWriter::openNew(const std::string &dir, std::time_t when, std::string *result) {
  close();
  char stamp[32];
  std::tm local;
  localtime_r(&when, &local);
  std::strftime(stamp, sizeof stamp, "skyvex-%Y%m%d-%H%M%S", &local);
  const std::string base = dir + "/" + stamp;
  // The name is claimed with an exclusive create, so that no other file,
  // nor a second recording saved in the same second, is ever replaced.
  for (int n = 1; n < 1000; n++) {
    // The first try has no suffix, the second ends in -2.dem and the last in -999.dem.
    const std::string path = base + (n > 1 ? "-" + std::to_string(n) : "") + ".dem";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0 || !(f_ = fdopen(fd, "wb"))) {
      *result = std::strerror(errno);
      // errno is turned into text before this close, which could change it. After a failed fdopen
      // no stream owns the descriptor, so it is closed by hand.
      if (fd >= 0) ::close(fd);
      return false;
    }
    *result = path;
    return true;
  }
  *result = "a thousand recordings already carry this second's name";
  return false;
}

// Clearing f_ makes a second call do nothing, so the destructor can follow a failed write or an
// explicit close.
void DemoWriter::close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

std::string DemoFolder(const char *dataHome, const char *home) {
  std::string data = dataHome && dataHome[0] == '/' ? dataHome : "";
  if (data.empty() && home && home[0] == '/') data = std::string(home) + "/.local/share";
  if (data.empty()) return "";
  const std::string folder = data + "/skyvex/demos";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // What is on disk decides, not the result of create_directories, which is false for a folder
  // that was already there. Passing the error_code keeps a file system error from throwing.
  return std::filesystem::is_directory(folder, error) ? folder : "";
}

// Damage and truncation are kept apart: a bad kind, length or field returns false, while a record
// that runs past the end of the file returns true with cutAt set. After false, out may still hold
// what was read, the bad frame included.
bool DemoParse(const unsigned char *data, size_t size, DemoRecording *out, std::string *error) {
  *out = DemoRecording{};
  Cursor head(data, 0, size);
  parseHeader(head, &out->header);
  if (head.failed()) {
    *error = head.error();
    return false;
  }
  size_t at = head.at();
  while (at < size) {
    if (out->ended) {
      *error = "byte " + std::to_string(at) + ": a record after the end mark";
      return false;
    }
    Cursor c(data, at, size);
    uint8_t kind = c.u8("a record");
    // A length with its top bit set turns negative here and is refused below: the bytes ff ff ff
    // ff are reported as -1.
    int32_t length = int32_t(c.u32("a record"));
    if (c.failed()) {  // the record's own head is cut: a program stopped while writing it
      out->cutAt = (long long)at;
      return true;
    }
    if (kind != kFrameRecord && kind != kEndRecord) {
      *error = "byte " + std::to_string(at) + ": record kind " + std::to_string(kind);
      return false;
    }
    if (length < 0 || uint32_t(length) > kDemoMaxRecord) {
      *error = "byte " + std::to_string(at + 1) + ": a record of " + std::to_string(length) + " bytes";
      return false;
    }
    // The limit was tested first, so an absurd length counts as damage and not as a cut.
    if (size_t(length) > c.left()) {
      out->cutAt = (long long)at;
      return true;
    }
    // Bounded to this record, so that a wrong count inside it cannot read on into the next. It
    // indexes the same data, so offsets in its errors are offsets in the file.
    Cursor body(data, c.at(), c.at() + size_t(length));
    if (kind == kFrameRecord) {
      DemoFrame f;
      parseFrame(body, &f);
      out->frames.push_back(std::move(f));
    } else {
      size_t where = body.at();
      uint8_t how = body.u8("the end mark");
      uint32_t frames = body.u32("the end mark");
      if (!body.failed() && (how < uint8_t(DemoEnd::quit) || how > uint8_t(DemoEnd::stopped)))
        body.fail(where, "an end of kind " + std::to_string(how));
      else if (!body.failed() && frames != out->frames.size())
        body.fail(where + 1, "the end mark counts " + std::to_string(frames) + " frames, the file holds " +
                                 std::to_string(out->frames.size()));
      else if (!body.failed() && body.left() != 0)
        body.fail(body.at(), "bytes past the end mark's end");
      // Any byte after this record makes the next pass fail, so an accepted file has at most one
      // end mark, at its very end.
      out->ended = true;
      out->how = DemoEnd(how);
    }
    if (body.failed()) {
      *error = body.error();
      return false;
    }
    // c has read only the record's five leading bytes: a record at 100 with a length of 40 is
    // followed by one at 105 + 40 = 145.
    at = c.at() + size_t(length);
  }
  // A file that stops between two records is accepted too, with ended still false and cutAt still
  // -1.
  return true;
}

bool DemoReadFile(const std::string &path, DemoRecording *out, std::string *error) {
  long long size = 0;
  FileProblem problem;
  FILE *f = OpenRegularFile(path.c_str(), &size, &problem);
  if (!f) {
    *error = path + ": " + problem.reason;
    return false;
  }
  // Tested before the allocation below, so the limit also bounds the memory for the bytes. The
  // shift by 20 turns bytes into MiB, so the message says 1024.
  if (size > kDemoMaxFile) {
    std::fclose(f);
    *error = path + ": larger than " + std::to_string(kDemoMaxFile >> 20) + " MiB, not read";
    return false;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  // An empty file skips fread, as the empty vector's pointer may be null, and is then refused by
  // DemoParse as cut short in the header.
  size_t got = size > 0 ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
  std::fclose(f);
  if (got != bytes.size()) {
    *error = path + ": could not be read whole";
    return false;
  }
  if (!DemoParse(bytes.data(), bytes.size(), out, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}
