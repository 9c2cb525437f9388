/*
 * Records a run frame by frame and plays it back, checking at each frame's end that the world came
 * out the same. One State holds everything, and its mode decides which half of each entry point
 * does the work. DemoStart picks the mode; DemoJoysticks has to come before DemoSeed, because
 * DemoSeed emits the header. While recording, messages, clock and device reads gather in a pending
 * frame until DemoFrameEnd adds the digests and emits it. While playing, DemoHeld paces the frame
 * and dispatches its messages, DemoClock sets its time, the read functions hand out its reads in
 * order, and DemoFrameEnd compares and moves on.
 */
#include "game/demo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "game/3dmain.h"
#include "game/Things.h"
#include "game/winstuff.h"
#include "support/demo_file.h"

namespace {

// A run also falls back to off when recording breaks off or playback ends, and the entry points
// then let the game use its own devices and clock.
enum class Mode { off, record, play };

// The models the world is made of; their files go into the header.
const char *const kModels[] = {"mainship.lwo", "enemy1.lwo", "tank.lwo", "laser1.lwo", "laser2.lwo"};

// The world digest's fields, in the order each entity's words are taken.
const char *const kFieldNames[kDemoFields] = {
    "x",    "y",      "z",      "yaw",    "pitch",  "roll",     "dx",       "dy",
    "dz",   "dyaw",   "dpitch", "droll",  "role",   "movetype", "useinput", "thinktime"};

// Most messages, reads and entities a frame's record counts.
constexpr size_t kMostInFrame = 65535;

// While paced, a wait is cut into steps this long, so the keys stay alive.
constexpr double kPaceStepSeconds = 0.005;

using Clock = std::chrono::steady_clock;

struct State {
  Mode mode = Mode::off;
  Config config;
  // Recording.
  DemoWriter writer;  // --record's file
  DemoHeader header;
  DemoFrame pending;  // the frame being gathered: its messages and reads so far
  // Frames emitted so far. It goes up after Emit, so a write error met in Emit names the last
  // frame before the failed one.
  uint32_t written = 0;
  std::string memory;  // the recording from start-up, for Alt+R
  // Equals written until the memory is full, then stands still while written goes on.
  uint32_t memoryFrames = 0;
  // Stays set once set: a smaller record that would still fit must not be appended after a gap.
  bool memoryFull = false;
  DemoWriter saved;  // Alt+R's file while it is written
  std::string savedPath;
  // Playing.
  DemoRecording demo;
  size_t frame = 0;     // the frame under way, from 0
  size_t nextRead = 0;  // its next read
  // The frame's first mismatched read, held back until DemoFrameEnd, which reports a difference in
  // the world in preference to it.
  std::string readDrift;
  // A stop takes effect at the end of the frame under way, or in DemoHeld while paused.
  bool held = false, stopAsked = false;
  bool clockStarted = false;
  Clock::time_point start;     // the first frame's start
  double heldSeconds = 0;      // spent paused since then
  Clock::time_point heldSince;
};

// Built on the first call, so it does not depend on the order in which the program's globals are
// set up.
State &S() {
  static State s;
  return s;
}

// The console's copy is cut to the size of the shared buffer MyS, whose former text is lost;
// stderr gets the whole line.
void Say(const std::string &line) {
  std::snprintf(MyS, sizeof MyS, "%s", line.c_str());
  Print(MyS);
  std::fprintf(stderr, "skyvex: %s\n", line.c_str());
}

// Keeps the exact bits, 1.0f becoming 0x3F800000, so a recorded float comes back unrounded and
// comparisons are strict: 0 and -0 count as different.
uint32_t FloatBits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

float BitsFloat(uint32_t b) {
  float v;
  std::memcpy(&v, &b, 4);
  return v;
}

// The order must match kFieldNames, since Difference uses a word's index to name the field.
void EntityWords(const entity_t &e, uint32_t (&w)[kDemoFields]) {
  const float f[12] = {e.x, e.y, e.z, e.yaw, e.pitch, e.roll, e.dx, e.dy, e.dz, e.dyaw, e.dpitch, e.droll};
  for (int i = 0; i < 12; i++) w[i] = FloatBits(f[i]);
  w[12] = uint32_t(e.flag);
  w[13] = uint32_t(e.movetype);
  w[14] = uint32_t(e.useinput);
  // A digest of its bytes fits thinktime into a single word, whatever the size of its type.
  w[15] = DemoDigest(&e.thinktime, sizeof e.thinktime);
}

// The world's digest: the camera, then the list from its head.
void WorldDigest(std::vector<uint32_t> *fields, std::vector<uint16_t> *entities) {
  // Each of these digests follows one field through the camera and all entities, so a mismatch
  // tells which field differs but not whose. Being chained, they also depend on the list's order.
  fields->assign(kDemoFields, 2166136261u);
  entities->clear();
  auto add = [&](const entity_t &e) {
    uint32_t w[kDemoFields];
    EntityWords(e, w);
    for (int i = 0; i < kDemoFields; i++) (*fields)[size_t(i)] = DemoDigest(&w[i], 4, (*fields)[size_t(i)]);
    const uint32_t h = DemoDigest(w, sizeof w);
    // Folds the digest's halves into 16 bits: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C. Two
    // different entities can share a value, so equal short digests do not prove equality.
    entities->push_back(uint16_t(h ^ (h >> 16)));
  };
  // The camera takes index 0, so the list's head is entity 1; EntityName counts the same way.
  add(Camera);
  for (const entity_t *e = Head; e; e = e->next) add(*e);
}

std::string EntityName(size_t index) {
  if (index == 0) return "the camera";
  const entity_t *e = Head;
  // Index 1 is the head itself and index 3 takes two steps. If the list is shorter, e ends up null
  // and the name is the bare number.
  for (size_t i = 1; e && i < index; i++) e = e->next;
  std::string name = "entity " + std::to_string(index);
  if (e && e->lwon) name += std::string(" (") + e->lwon + ")";
  return name;
}

// What differs first between the world and the recorded digest; "" when
// nothing does. The field digests decide; the short entity digests name
// the entity (when they all agree, the one that differs is not known).
std::string Difference(const DemoFrame &want) {
  std::vector<uint32_t> fields;
  std::vector<uint16_t> entities;
  WorldDigest(&fields, &entities);
  if (fields == want.fieldDigests && entities == want.entityDigests) return "";
  size_t entity = 0;
  while (entity < entities.size() && entity < want.entityDigests.size() &&
         entities[entity] == want.entityDigests[entity])
    entity++;
  // False when the search ran off the end of either list, so there is no pair of entities to point
  // at.
  const bool named = entity < entities.size() && entity < want.entityDigests.size();
  // Both sizes include the camera, hence the subtraction: 6 digests mean 5 entities.
  if (!named && entities.size() != want.entityDigests.size())
    return "the world has " + std::to_string(entities.size() - 1) + " entities, the recording " +
           std::to_string(want.entityDigests.size() - 1);
  // Finds the first differing field in kFieldNames order over the whole world, which need not be a
  // field of the entity named.
  int field = 0;
  while (field < kDemoFields && fields[size_t(field)] == want.fieldDigests[size_t(field)]) field++;
  return (named ? EntityName(entity) : std::string("an entity")) + " differs first, in its " +
         (field < kDemoFields ? kFieldNames[field] : "place in the list");
}

// Uses the steady clock, so a change of the system's time does not disturb the pacing.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Each record goes to --record's file, Alt+R's and the memory, those there are.
void Emit(State &s, const std::string &bytes, bool frame) {
  if (s.writer.isOpen() && !s.writer.write(bytes))
    Say("Recording stopped after frame " + std::to_string(s.written) + ": cannot write " + DemoStartOptions().record);
  if (s.saved.isOpen() && !s.saved.write(bytes))
    Say("Recording stopped after frame " + std::to_string(s.written) + ": cannot write " + s.savedPath);
  if (!DemoStartOptions().keep || s.memoryFull) return;
  // A record is kept whole or not at all, so the memory ends on a record's boundary and can be
  // written out as a file.
  if (s.memory.size() + bytes.size() > DemoStartOptions().keepBytes) {
    s.memoryFull = true;
    Say("The recording kept for Alt+R is full (" + std::to_string(DemoStartOptions().keepBytes >> 10) +
        " KiB) after frame " + std::to_string(s.memoryFrames) + ": it ends there");
    return;
  }
  s.memory += bytes;
  // The header comes through here too: it takes up bytes but is no frame.
  if (frame) s.memoryFrames++;
}

// The caller passes the count because it differs by case: written for a file that kept up with the
// run, memoryFrames for one that ends where the memory did.
void Saved(State &s, DemoEnd how, uint32_t frames) {
  s.saved.write(DemoEncodeEnd(how, frames));
  s.saved.close();
  Say("Demo saved: " + s.savedPath + " (" + std::to_string(frames) + " frames)");
}

// Alt+R: the recording from start-up into a new file, written on from
// there; the second press ends that file.
void SaveKey(State &s) {
  if (s.saved.isOpen()) {
    Saved(s, DemoEnd::stopped, s.written);
    return;
  }
  const std::string dir = DemoFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  std::string result;
  if (dir.empty()) {
    Say("Cannot save the demo: no folder for it (XDG_DATA_HOME and HOME are no absolute paths, or it cannot be made)");
    return;
  }
  // The memory holds the header and each finished frame. The frame still in pending reaches the
  // file through Emit at its end, so none is missing or doubled at the join.
  if (!s.saved.openNew(dir, std::time(nullptr), &result) || !s.saved.write(s.memory)) {
    // result holds the path when the file is open and the reason when it is not, so isOpen picks
    // the wording.
    Say("Cannot save the demo in " + dir + ": " + (s.saved.isOpen() ? "cannot write " + result : result));
    s.saved.close();
    return;
  }
  s.savedPath = result;
  // Past the memory's bound the frames after it are lost: the file ends where the memory did.
  if (s.memoryFull) {
    Saved(s, DemoEnd::stopped, s.memoryFrames);
    return;
  }
  Say("Recording into " + result + " from start-up, " + std::to_string(s.written) +
      " frames so far (Alt+R again ends it)");
}

void StartRecording(State &s) {
  std::string why;
  const std::string &path = DemoStartOptions().record;
  if (!path.empty() && !s.writer.open(path, &why))
    Say("Cannot record into " + path + " (" + why + "): the run is not recorded there");
  // With neither a file nor the memory to fill, the mode stays off and nothing is gathered.
  if (!s.writer.isOpen() && !DemoStartOptions().keep) return;
  s.mode = Mode::record;
  // Room for all of it at once: the memory is never copied as it grows,
  // and only what is written takes the machine's memory.
  if (DemoStartOptions().keep) s.memory.reserve(DemoStartOptions().keepBytes);
  const Settings &set = s.config.settings;
  s.header.programVersion = SKYVEX_VERSION;
  // A negative width or height in the settings is recorded as 640 or 480.
  s.header.width = uint16_t(set.resolutionWidth < 0 ? 640 : set.resolutionWidth);
  s.header.height = uint16_t(set.resolutionHeight < 0 ? 480 : set.resolutionHeight);
  s.header.mouseXScale = set.mouseXScale;
  s.header.mouseYScale = set.mouseYScale;
  s.header.invertMouseY = set.invertMouseY;
  s.header.keyboardFire = set.keyboardFire;
  s.header.keysAtStart = set.keysAtStart;
  s.header.cameraMovesOn = set.cameraMovesOn;
  // The header has one byte per key, so a place outside 1 to 255 is stored as 0: 65 stays 65, 300
  // becomes 0.
  for (int place : set.keys) s.header.keyPlaces.push_back(uint8_t(place > 0 && place < 256 ? place : 0));
}

// A model whose file is not found still gets its entry, so the lists of two runs can be compared
// index by index.
std::vector<DemoModel> ModelsFound() {
  std::vector<DemoModel> models;
  for (const char *name : kModels) {
    DemoModel m;
    m.name = name;
    std::vector<unsigned char> bytes;
    m.present = ModelFileBytes(name, &bytes);
    m.size = uint32_t(bytes.size());
    m.checksum = DemoDigest(bytes.data(), bytes.size());
    models.push_back(m);
  }
  return models;
}

bool SameModel(const DemoModel &a, const DemoModel &b) {
  return a.name == b.name && a.present == b.present && a.size == b.size && a.checksum == b.checksum;
}

void StartPlayback(State &s) {
  const std::string &path = DemoStartOptions().play;
  std::string error;
  if (!DemoReadFile(path, &s.demo, &error)) {
    // Status 2 marks a recording that could not be read; a drift ends with 1, a playback that
    // stayed in sync with 0.
    std::fprintf(stderr, "skyvex: %s\n", error.c_str());
    std::fflush(nullptr);
    std::exit(2);
  }
  s.mode = Mode::play;
  const DemoHeader &h = s.demo.header;
  // The recording's settings replace the user's because they decide what the recorded input does.
  // ChaseRig multiplies mouse counts by MouseXScale: 3 counts turn the view by 30 at scale 10 but
  // by 15 at scale 5.
  MouseXScale = h.mouseXScale;
  MouseYScale = h.mouseYScale;
  InvertMouseY = h.invertMouseY;
  KeyboardFire = h.keyboardFire;
  UseKeys = h.keysAtStart ? 1 : 0;
  CameraMovesOn = h.cameraMovesOn;
  // Places are matched to keys by position, so a list of another length is not applied even in
  // part.
  if (h.keyPlaces.size() == size_t(kGameKeys)) {
    KeyPlaces places;
    for (int i = 0; i < kGameKeys; i++) places[size_t(i)] = h.keyPlaces[size_t(i)];
    UseKeyPlaces(places);
  } else {
    Say(path + ": places " + std::to_string(h.keyPlaces.size()) + " of the game's keys, this program has " +
        std::to_string(kGameKeys) + ": they stay where the settings put them, and it may drift");
  }
  if (h.programVersion != SKYVEX_VERSION)
    Say(path + ": recorded by version " + h.programVersion + " of the program: it may drift");
  // Other models or another version only bring a warning; whether the run really drifts is left to
  // the digests of each frame.
  const std::vector<DemoModel> models = ModelsFound();
  bool same = models.size() == h.models.size();
  for (size_t i = 0; same && i < models.size(); i++) same = SameModel(models[i], h.models[i]);
  if (!same) Say(path + ": recorded with other model files: it may drift");
  if (s.demo.cutAt >= 0)
    Say(path + ": cut short at byte " + std::to_string(s.demo.cutAt) + ", inside frame " +
        std::to_string(s.demo.frames.size() + 1) + ": it plays to frame " + std::to_string(s.demo.frames.size()));
  if (DemoStartOptions().timedemo) grSetDisplayMode(s.config.settings.fullscreen, false);
}

// Callers rely on this not returning: DemoHeld indexes the current frame right after its check for
// the recording's end.
[[noreturn]] void EndPlayback(State &s, const std::string &how, int status) {
  if (DemoStartOptions().timedemo && s.clockStarted) {
    double seconds = Seconds(s.start) - s.heldSeconds;
    char line[128];
    // 600 frames in 4 seconds print as 150.0 fps; the test keeps a zero time from being a divisor.
    std::snprintf(line, sizeof line, "timedemo: %zu frames, %.3f seconds, %.1f fps", s.frame, seconds,
                  seconds > 0 ? double(s.frame) / seconds : 0.0);
    Say(line);
  }
  Say(how);
  s.mode = Mode::off;  // ShutDown's DemoFinish has nothing more to say
  ShutDown(status);
}

const DemoRead *NextRead(DemoReadType type, const char *what) {
  State &s = S();
  if (s.mode != Mode::play) return nullptr;
  // Start-up reads a recording of no whole frame: it ends before any.
  if (s.frame >= s.demo.frames.size()) return nullptr;
  const std::vector<DemoRead> &reads = s.demo.frames[s.frame].reads;
  // The read is used up only when its type matches. If the recording has motion then buttons and
  // the game asks for buttons first, it gets null and the cursor stays at motion.
  if (s.nextRead < reads.size() && reads[s.nextRead].type == type) return &reads[s.nextRead++];
  if (s.readDrift.empty())
    s.readDrift = std::string("the game reads ") + what +
                  (s.nextRead < reads.size() ? " where the recording has another read" : " past the recording's reads");
  return nullptr;
}

// Reads made while nothing is recorded are dropped here, so the functions that report them need
// not check the mode.
void AddRead(const DemoRead &r) {
  State &s = S();
  if (s.mode == Mode::record) s.pending.reads.push_back(r);
}

}  // namespace

// Handed out by reference to be filled in; play, record and keep must be set before DemoStart,
// which chooses the mode by them.
DemoOptions &DemoStartOptions() {
  static DemoOptions options;
  return options;
}

void DemoStart(const Config &config) {
  State &s = S();
  s.config = config;
  // Playing wins over recording when both are asked for.
  if (!DemoStartOptions().play.empty())
    StartPlayback(s);
  else
    StartRecording(s);
}

unsigned DemoJoysticks(unsigned found) {
  State &s = S();
  // The recorded count stands in for the one found, so playback does not depend on what is plugged
  // in.
  if (s.mode == Mode::play) return s.demo.header.joysticks;
  s.header.joysticks = found;
  return found;
}

unsigned DemoSeed(unsigned seed) {
  State &s = S();
  if (s.mode == Mode::play) return s.demo.header.seed;
  if (s.mode == Mode::record) {
    // The seed and the models are the header's last pieces. It is emitted here, ahead of any
    // frame, and a later change to it would not reach the recording.
    s.header.seed = seed;
    s.header.models = ModelsFound();
    Emit(s, DemoEncodeHeader(s.header), false);
  }
  return seed;
}

bool DemoPlaying(void) { return S().mode == Mode::play; }

// While recording, messages are noted and the result is false. While playing, live key presses,
// releases and focus changes give true, which keeps them apart from the recorded ones that
// DemoHeld dispatches.
bool DemoTakesMessage(const MSG &msg) {
  State &s = S();
  const bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP;
  const bool focus = msg.message == WM_SETFOCUS || msg.message == WM_KILLFOCUS;
  if (s.mode == Mode::record) {
    DemoMessage m;
    if (key && msg.wParam < 256) {
      m.type = msg.message == WM_KEYDOWN ? DemoMessageType::keyDown : DemoMessageType::keyUp;
      m.key = uint16_t(msg.wParam);
      // Windows sets bit 30 of lParam when the key was already down, so flag marks an automatic
      // repeat.
      m.flag = msg.message == WM_KEYDOWN && (msg.lParam & (LPARAM(1) << 30));
      s.pending.messages.push_back(m);
    } else if (focus) {
      m.type = DemoMessageType::focus;
      m.flag = msg.message == WM_SETFOCUS;
      s.pending.messages.push_back(m);
    } else if (msg.message == WM_SYSKEYDOWN && msg.wParam == 'R' && !(msg.lParam & (LPARAM(1) << 30)) &&
               DemoStartOptions().keep) {
      // With Alt held the key arrives as WM_SYSKEYDOWN, which is not among the messages recorded,
      // so saving leaves no trace in the demo. The bit 30 test stops a held key from ending the
      // new file at once.
      SaveKey(s);
    }
    return false;
  }
  if (s.mode != Mode::play) return false;
  if (focus || msg.message == WM_KEYUP) return true;
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.lParam & (LPARAM(1) << 30)) return true;  // a key held down does its work once
  switch (msg.wParam) {
    case 'Q':
    case VK_F2: s.stopAsked = true; break;
    case 'P':
      s.held = !s.held;
      // The length of a pause is added when it ends, so pacing goes on from where it was: after 14
      // seconds with a pause of 4, the frame due at 10 is next.
      if (s.held) s.heldSince = Clock::now();
      else s.heldSeconds += Seconds(s.heldSince);
      Say(s.held ? "Playback paused (P goes on)" : "Playback goes on");
      break;
    case 'O':
      grSstControl(GR_CONTROL_DEACTIVATE);
      Print("Display hidden (U shows it)");
      break;
    case 'U':
      grSstControl(GR_CONTROL_ACTIVATE);
      Print("Display shown");
      break;
    case VK_F1: KeyHelp = !KeyHelp; break;
    case VK_ESCAPE: KeyHelp = 0; break;
  }
  return true;
}

// True means the frame must not run yet and the call is to be repeated; false means its messages
// are out and it can run. Each call sleeps for one short step at most.
bool DemoHeld(void) {
  State &s = S();
  if (s.mode != Mode::play) return false;
  // Reached by a recording without a whole frame; longer ones end in DemoFrameEnd.
  if (s.frame >= s.demo.frames.size())
    EndPlayback(s, "demo played: " + std::to_string(s.frame) + " frames, in sync", 0);
  // No frame ends during a pause, so DemoFrameEnd would not get to see the request.
  if (s.stopAsked && s.held)
    EndPlayback(s, "demo stopped after frame " + std::to_string(s.frame) + " of " +
                       std::to_string(s.demo.frames.size()) + ", in sync so far", 0);
  if (s.held) {
    ShowOverlay();
    std::this_thread::sleep_for(std::chrono::duration<double>(kPaceStepSeconds));
    return true;
  }
  const DemoFrame &f = s.demo.frames[s.frame];
  if (!s.clockStarted) {
    // Starting the clock at the first frame keeps loading time out of the pacing and the timedemo
    // result.
    s.clockStarted = true;
    s.start = Clock::now();
  }
  if (DemoStartOptions().paced && !DemoStartOptions().timedemo) {
    // gameTime less dt is when the frame is due. With gameTime 2.00, dt 0.02 and 1.95 seconds
    // played, 0.03 remain, spent over several calls. A late frame has a negative wait and runs at
    // once, which lets playback catch up.
    double wait = (f.gameTime - f.dt) - (Seconds(s.start) - s.heldSeconds);
    if (wait > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait < kPaceStepSeconds ? wait : kPaceStepSeconds));
      return true;
    }
  }
  // Has to come after the waits: a call that returns true is repeated, and would dispatch the same
  // messages again.
  for (const DemoMessage &m : f.messages) {
    MSG msg{mainhwnd, 0, WPARAM(m.key), 1};
    if (m.type == DemoMessageType::focus) {
      msg.message = m.flag ? WM_SETFOCUS : WM_KILLFOCUS;
      msg.wParam = 0;
    } else if (m.type == DemoMessageType::keyDown) {
      msg.message = WM_KEYDOWN;
      if (m.flag) msg.lParam |= LPARAM(1) << 30;
    } else {
      msg.message = WM_KEYUP;
      // Bits 30 and 31 together are what Windows sends with a key's release: it was down and is
      // going up.
      msg.lParam |= LPARAM(3) << 30;
    }
    DispatchMessage(&msg);
  }
  return false;
}

// Belongs after the game's own clock has advanced and before anything moves. The motion step
// multiplies by dt, so playback needs the recorded value, not the one this machine measured.
void DemoClock(void) {
  State &s = S();
  if (s.mode == Mode::record) {
    s.pending.dt = dt;
    s.pending.gameTime = GameTime;
  } else if (s.mode == Mode::play) {
    dt = s.demo.frames[s.frame].dt;
    GameTime = s.demo.frames[s.frame].gameTime;
  }
}

// True means the answer is given and the device is not to be asked. Without a matching read the
// motion is 0, and the drift noted by NextRead ends playback at the frame's end.
bool DemoMouseMotion(float *dx, float *dy) {
  if (!DemoPlaying()) return false;
  const DemoRead *r = NextRead(DemoReadType::mouseMotion, "the mouse");
  *dx = r ? BitsFloat(r->values[0]) : 0;
  *dy = r ? BitsFloat(r->values[1]) : 0;
  return true;
}

void DemoMouseMotionRead(float dx, float dy) {
  DemoRead r;
  r.type = DemoReadType::mouseMotion;
  r.values[0] = FloatBits(dx);
  r.values[1] = FloatBits(dy);
  AddRead(r);
}

bool DemoMouseButtons(int *buttons) {
  if (!DemoPlaying()) return false;
  const DemoRead *r = NextRead(DemoReadType::mouseButtons, "the mouse's buttons");
  *buttons = r ? int(r->values[0]) : 0;
  return true;
}

void DemoMouseButtonsRead(int buttons) {
  DemoRead r;
  r.type = DemoReadType::mouseButtons;
  r.values[0] = uint32_t(buttons);
  AddRead(r);
}

// The joystick record's fields as a read holds them, after its result.
static void JoyToValues(const JOYINFOEX &j, uint32_t *v) {
  // The order is shared with ValuesToJoy, so a change here needs the same change there.
  const uint32_t from[9] = {j.dwXpos, j.dwYpos, j.dwZpos, j.dwRpos, j.dwUpos,
                            j.dwVpos, j.dwButtons, j.dwButtonNumber, j.dwPOV};
  std::memcpy(v, from, sizeof from);
}

static void ValuesToJoy(const uint32_t *v, JOYINFOEX *j) {
  j->dwXpos = v[0], j->dwYpos = v[1], j->dwZpos = v[2], j->dwRpos = v[3], j->dwUpos = v[4];
  j->dwVpos = v[5], j->dwButtons = v[6], j->dwButtonNumber = v[7], j->dwPOV = v[8];
}

bool DemoJoystick(int *result, JOYINFOEX *info) {
  if (!DemoPlaying()) return false;
  // A missing read is answered as an unplugged joystick.
  const DemoRead *r = NextRead(DemoReadType::joystick, "the joystick");
  *result = r ? int(r->values[0]) : JOYERR_UNPLUGGED;
  // A failed read leaves the record as it was, as the device does.
  if (r && *result == JOYERR_NOERROR) {
    ValuesToJoy(&r->values[1], info);
  }
  return true;
}

void DemoJoystickRead(int result, const JOYINFOEX &info) {
  DemoRead r;
  r.type = DemoReadType::joystick;
  r.values[0] = uint32_t(result);
  // Slot 0 holds the result, so the record starts at slot 1. It is stored after a failed read too,
  // though playback copies it back only after a good one.
  JoyToValues(info, &r.values[1]);
  AddRead(r);
}

// The capabilities' axis ranges as a read holds them, after whether it read.
static void CapsToValues(const JOYCAPSA &c, uint32_t *v) {
  const uint32_t from[12] = {c.wXmin, c.wXmax, c.wYmin, c.wYmax, c.wZmin, c.wZmax,
                             c.wRmin, c.wRmax, c.wUmin, c.wUmax, c.wVmin, c.wVmax};
  std::memcpy(v, from, sizeof from);
}

static void ValuesToCaps(const uint32_t *v, JOYCAPSA *c) {
  c->wXmin = v[0], c->wXmax = v[1], c->wYmin = v[2], c->wYmax = v[3], c->wZmin = v[4], c->wZmax = v[5];
  c->wRmin = v[6], c->wRmax = v[7], c->wUmin = v[8], c->wUmax = v[9], c->wVmin = v[10], c->wVmax = v[11];
}

bool DemoJoystickCaps(bool *read, JOYCAPSA *caps) {
  if (!DemoPlaying()) return false;
  const DemoRead *r = NextRead(DemoReadType::joystickCaps, "the joystick's capabilities");
  *read = r && r->values[0] == 1;
  // False both for a recorded failure and for a missing read; caps then keeps what it held.
  if (*read) {
    ValuesToCaps(&r->values[1], caps);
  }
  return true;
}

void DemoJoystickCapsRead(bool read, const JOYCAPSA &caps) {
  DemoRead r;
  r.type = DemoReadType::joystickCaps;
  r.values[0] = read ? 1 : 0;
  if (read) CapsToValues(caps, &r.values[1]);
  AddRead(r);
}

void DemoFrameEnd(void) {
  State &s = S();
  if (s.mode == Mode::record) {
    // Taken once the frame's motion is done, at the same point where playback compares.
    WorldDigest(&s.pending.fieldDigests, &s.pending.entityDigests);
    const bool fits = s.pending.messages.size() <= kMostInFrame && s.pending.reads.size() <= kMostInFrame &&
                      s.pending.entityDigests.size() <= kMostInFrame;
    if (!fits) {
      Say("Recording stopped after frame " + std::to_string(s.written) + ": a frame too large to record");
      s.writer.close();
      s.saved.close();
      // Switching off keeps later frames from being written behind the one left out.
      s.mode = Mode::off;
      return;
    }
    Emit(s, DemoEncodeFrame(s.pending), true);
    s.written++;
    // Messages that arrive from here on belong to the next frame, so it starts from an empty
    // record.
    s.pending = DemoFrame{};
    return;
  }
  if (s.mode != Mode::play) return;
  const DemoFrame &want = s.demo.frames[s.frame];
  // The world first: a read out of step most often follows from it.
  std::string drift = Difference(want);
  if (drift.empty()) drift = s.readDrift;
  // Catches reads left over: with 3 recorded and 2 made, nextRead stands at 2.
  if (drift.empty() && s.nextRead < want.reads.size()) drift = "the game made fewer reads than the recording";
  // Frames count from 0 inside and from 1 in messages, hence the added one.
  if (!drift.empty()) EndPlayback(s, "demo drifts at frame " + std::to_string(s.frame + 1) + ": " + drift, 1);
  s.frame++;
  s.nextRead = 0;
  if (s.stopAsked)
    EndPlayback(s, "demo stopped after frame " + std::to_string(s.frame) + " of " +
                       std::to_string(s.demo.frames.size()) + ", in sync so far", 0);
  if (s.frame == s.demo.frames.size())
    EndPlayback(s, "demo played: " + std::to_string(s.frame) + " frames, in sync", 0);
}

void DemoFinish(void) {
  State &s = S();
  if (s.mode == Mode::record) {
    // Tells a quit by key from a closed window by whether Q or F2 is still marked as down.
    const DemoEnd how = keys['Q'] || keys[VK_F2] ? DemoEnd::quit : DemoEnd::closed;
    s.writer.write(DemoEncodeEnd(how, s.written));
    s.writer.close();
    if (s.saved.isOpen()) Saved(s, how, s.written);
  } else if (s.mode == Mode::play) {
    // Reached when the program shuts down in mid-playback by another way than EndPlayback, which
    // sets the mode to off first.
    Say("demo stopped after frame " + std::to_string(s.frame) + " of " + std::to_string(s.demo.frames.size()) +
        ", in sync so far");
  }
  // A second call then finds nothing to finish.
  s.mode = Mode::off;
}
