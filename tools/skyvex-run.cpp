// skyvex-run: the whole program on the headless backend, driven by
// options. Tests, captures and benchmarks use it; its options are a
// stable interface.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "game/3dmain.h"
#include "game/demo.h"
#include "backend/headless.h"
#include "support/data_folders.h"
#include "raster/raster.h"
#include "support/resolution.h"
#include "game/sound.h"
#include "runner_args.h"
#include "game/winstuff.h"
#include "world_dump.h"

// Turns command-line options into a configured headless run of the game. Each option is a table
// row whose function writes to the backend's configuration, the runner's state or the program's
// start options. main applies the rows in argument order, checks combinations, makes the outputs,
// and installs its hooks before control passes to WinMain. The frame hook reports the state left
// by the frame before it, and the close hook reports the last one; both share one number that
// stops a frame being reported twice. Exit handlers print the timing and finish the sound file.
static int keyCode(const std::string &name) {
  if (name.size() == 1) {
    char c = name[0];
    // Letter and digit key codes equal the ASCII capitals and digits, so only lower case needs
    // converting: 'g' becomes 'G'. Any other single character, such as ';', falls through to the
    // lookups below.
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  static const struct {
    const char *name;
    int vk;
  } table[] = {{"caps", VK_CAPITAL}, {"shift", VK_SHIFT},    {"ctrl", VK_CONTROL},
               {"home", VK_HOME},    {"end", VK_END},        {"insert", VK_INSERT},
               {"delete", VK_DELETE}, {"up", VK_UP},          {"down", VK_DOWN},
               {"left", VK_LEFT},    {"right", VK_RIGHT},    {"comma", VK_OEM_COMMA},
               {"period", VK_OEM_PERIOD}, {"slash", VK_OEM_2}, {"space", VK_SPACE},
               {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"alt", VK_MENU},
               {"super", VK_LWIN}};
  // The comparison ignores case, so "Home" and "HOME" both give VK_HOME.
  for (const auto &t : table)
    if (strcasecmp(name.c_str(), t.name) == 0) return t.vk;
  // A lone "f" has already returned as the letter F. "f12" gives VK_F1 + 11, while "f13" fails the
  // range test and goes on to the settings file's names.
  if ((name[0] == 'f' || name[0] == 'F') && name.size() <= 3) {
    char *end = nullptr;
    long n = std::strtol(name.c_str() + 1, &end, 10);
    if (*end == '\0' && n >= 1 && n <= 12) return int(VK_F1 + n - 1);
  }
  return keyFromName(name);  // any other game key by its name in the settings file
}

// Gives the number the trace line prints as target=, taken from the camera's next pointer.
static int listIndex(const entity_t *e) { return ListPosition(e) - 1; }

using runner_args::usage;

// --timing: the real time of every loop iteration, from the top of one to
// the top of the next (the last one ends at exit), and the part of it the
// sound mixer took, reported at exit.
namespace frame_timing {

using Clock = std::chrono::steady_clock;
// The two lists grow together, one entry each per finished iteration, so index i means the same
// iteration in both. Report depends on this when it sums them in a single loop.
std::vector<double> ms, soundMs;
Clock::time_point last;
// Until the first Tick there is no earlier time to subtract, and last holds nothing usable.
bool started = false;

// Runs at the top of each frame and once more from Report, so N + 1 calls give N intervals. The
// first call only sets the starting point. The sound time is sampled together with the interval it
// is stored beside.
void Tick() {
  Clock::time_point now = Clock::now();
  if (started) {
    ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    soundMs.push_back(SoundLastFrameMs());
  }
  last = now;
  started = true;
}

// Takes its list by value because it sorts it; the caller's list keeps its frame order. An even
// count averages the two middle values, so 1, 2, 3, 10 gives 2.5. The list must not be empty,
// since n / 2 - 1 would wrap round; Report returns before calling it in that case.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs as an exit handler. Its own Tick closes the interval of the last iteration, which has no
// following frame to do so. If no frame ever began, that Tick is the first one, the list stays
// empty and no line is printed.
void Report() {
  Tick();
  if (ms.empty()) return;
  std::vector<double> v = ms;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  double median = Median(v);
  // Nearest-rank percentile: the rank is rounded up, then made an index. With 150 frames, 148.5
  // becomes rank 149 and index 148, the second slowest frame. With one frame the rank is 1 and the
  // index 0, so the index stays within the list.
  double p99 = v[size_t(std::ceil(0.99 * double(n))) - 1];
  // The sound's share: its time over the frames' time, both summed.
  double all = 0, sound = 0;
  for (size_t i = 0; i < n; i++) all += ms[i], sound += soundMs[i];
  // The frame rate comes from the median, not the mean, so a few slow frames hardly move it: a
  // median of 16 ms prints 62.5. The share prints 0 when the summed time is 0, which avoids
  // dividing by it.
  std::fprintf(stderr,
               "timing frames=%zu median_ms=%.4f p99_ms=%.4f fps=%.1f sound_median_ms=%.4f "
               "sound_share=%.2f%% threads=%d loops=%s\n",
               n, median, p99, 1000.0 / median, Median(soundMs), all > 0 ? 100 * sound / all : 0.0, grThreads(),
               rasterLoopsName(rasterMachineLoops()));
}

}  // namespace frame_timing

// Runner state the options fill in besides the backend's configuration.
struct RunnerState {
  std::string line;
  bool trace = false, haveCamera = false, timing = false;
  // X, Y, Z, yaw and pitch in that order, meaningful only when haveCamera is set; all zeros is
  // itself a valid camera position.
  float cam[5] = {};
  std::vector<int> dumps;  // frames after whose passes the world is printed (0: start-up)
  int dumpEvery = 0;       // and every this many frames (0: none)
  std::string audio;       // the sound file, "" for none
};

// One option: its name, the form of its value ("" when it takes none), a
// line for --help, and what it does with the value.
struct Option {
  const char *name;
  // main decides from this string whether the option consumes the next argument, so it must be ""
  // for a plain switch and non-empty for anything that takes a value. It is also the text shown in
  // the help.
  const char *value;
  const char *help;
  // Called as soon as the option is read. A switch receives an empty string, which its function
  // ignores.
  std::function<void(const std::string &value)> apply;
};

// A key name, or alt+ and one: the key pressed with Alt held.
struct NamedKey {
  int vk;
  unsigned mods;
};

// Splits off a leading "alt+" in any case and looks up the rest: "alt+enter" becomes VK_RETURN
// with kModAlt. The prefix counts only when something follows it, and plain "alt" is looked up as
// the Alt key itself. A negative code means no lookup knew the name, and usage() then ends the
// run.
static NamedKey keyOrDie(const std::string &name) {
  static const std::string kAlt = "alt+";
  const bool alt = name.size() > kAlt.size() && strncasecmp(name.c_str(), kAlt.c_str(), kAlt.size()) == 0;
  int vk = keyCode(alt ? name.substr(kAlt.size()) : name);
  if (vk < 0) usage("unknown key name", name);
  return {vk, alt ? bk::kModAlt : 0};
}

// The functions hold references to cfg and st, so both must outlive the returned table. Options
// that assign a field let the last use win, while keys, input events, joystick states and dump
// frames are appended and so add up. A few options bypass both objects and write to
// DemoStartOptions() or StartOptions().
static std::vector<Option> options(headless::Config &cfg, RunnerState &st) {
  using namespace runner_args;
  return {
      {"--frames", "N",
       "run frames 1 to N (N 1..2147483647), then quit as the Q key would (without a\n"
       "board: N loop iterations, then close the window)",
       [&](const std::string &v) { cfg.frames = int(integer(v, 1, kMaxFrame, "the frame count")); }},
      {"--seed", "S", "seed the random generator with S (0..4294967295) instead of the clock",
       [&](const std::string &v) {
         // A separate flag is needed because 0 is a valid seed and cannot stand for "none given".
         cfg.hasSeed = true;
         cfg.seed = unsigned(integer(v, 0, 4294967295LL, "the seed"));
       }},
      {"--step-ms", "M", "the clock advances M ms per frame (default 16)",
       [&](const std::string &v) { cfg.stepMs = int(integer(v, 0, kMaxFrame, "the step")); }},
      {"--real-time", "", "use the real clock", [&](const std::string &) { cfg.realTime = true; }},
      {"--key", "F:NAME", "press key NAME before frame F's messages, release it before F+1's",
       [&](const std::string &v) {
         std::string when, name;
         split(v, ':', &when, &name, "FRAME:NAME");
         NamedKey k = keyOrDie(name);
         int f = inputFrame(when);
         // The first two fields are the first and last frame the key is held, so equal values mean
         // one frame.
         cfg.keys.push_back({f, f, k.vk, k.mods});
       }},
      {"--tap", "F:NAME", "press key NAME and let it go, both before frame F's messages",
       [&](const std::string &v) {
         std::string when, name;
         split(v, ':', &when, &name, "FRAME:NAME");
         NamedKey k = keyOrDie(name);
         int f = inputFrame(when);
         // The final true is what sets a tap apart from --key: the release comes before the same
         // frame's messages instead of the next frame's.
         cfg.keys.push_back({f, f, k.vk, k.mods, true});
       }},
      {"--hold", "F1-F2:NAME", "hold NAME from frame F1 through F2, auto-repeating every frame",
       [&](const std::string &v) {
         std::string when, name, from, to;
         split(v, ':', &when, &name, "F1-F2:NAME");
         // The range is split only after the key name has been taken off, so a '-' in the name
         // cannot be mistaken for the range's. "10-20:space" gives "10-20" and "space", then 10
         // and 20.
         split(when, '-', &from, &to, "F1-F2:NAME");
         NamedKey k = keyOrDie(name);
         int f1 = inputFrame(from), f2 = inputFrame(to);
         // Equal ends are allowed and hold the key for a single frame.
         if (f2 < f1) usage("empty frame range", v);
         cfg.keys.push_back({f1, f2, k.vk, k.mods});
       }},
      {"--close", "F", "the user closes the window before frame F's messages",
       [&](const std::string &v) { cfg.closeAt = inputFrame(v); }},
      {"--capture", "DIR",
       "write the picture frame F drew as DIR/frame-FFFFFF.png, and an Alt+S screenshot\n"
       "of it as DIR/screenshot-FFFFFF.png; DIR is made when missing (the folder it is in\n"
       "must exist), and one that cannot be made is refused; a picture that cannot be\n"
       "written (also where a FIFO or folder is in the way) has a line on standard error,\n"
       "the run goes on and exits with code 1",
       [&](const std::string &v) { cfg.captureDir = v; }},
      {"--capture-every", "K", "capture every K-th frame: K, 2K, ... (default 1)",
       [&](const std::string &v) {
         cfg.captureEvery = int(integer(v, 1, kMaxFrame, "the capture interval"));
       }},
      {"--camera", "X,Y,Z,YAW,PITCH",
       "after start-up, put the camera there (angles in table steps, [0, 32768)),\n"
       "as its own position source and with no target",
       [&](const std::string &v) {
         std::vector<float> c = numbers(v, 5, ',', "five numbers X,Y,Z,YAW,PITCH");
         if (c[3] < 0 || c[3] >= 32768 || c[4] < 0 || c[4] >= 32768)
           usage("angles must lie in [0, 32768)", v);
         for (int i = 0; i < 5; i++) st.cam[i] = c[i];
         st.haveCamera = true;
       }},
      {"--audio", "FILE",
       "write the sound as a WAV file (16-bit stereo, 48 kHz), exactly as long as the\n"
       "run's clock time; a FILE that cannot be written or is no regular file (a FIFO,\n"
       "a device) is refused",
       [&](const std::string &v) { st.audio = v; }},
      {"--no-board", "", "behave as if no rasteriser board were present",
       [&](const std::string &) { cfg.noBoard = true; }},
      {"--mouse", "F:DX,DY",
       "the mouse moves by DX, DY before frame F's messages: one motion event per\n"
       "non-zero axis, X first (repeatable; in order)",
       [&](const std::string &v) {
         std::string when, move, dx, dy;
         split(v, ':', &when, &move, "F:DX,DY");
         split(move, ',', &dx, &dy, "F:DX,DY");
         int f = inputFrame(when);
         int x = int(integer(dx, -1000000, 1000000, "the X movement"));
         int y = int(integer(dy, -1000000, 1000000, "the Y movement"));
         // "5:3,-2" queues motion (3, 0) and then (0, -2), both for frame 5; "5:0,0" queues
         // nothing.
         if (x) cfg.input.push_back({f, bk::motionEvent(x, 0)});
         if (y) cfg.input.push_back({f, bk::motionEvent(0, y)});
       }},
      {"--focus", "F:0|1", "the program loses (0) or gains (1) the focus before frame F's messages",
       [&](const std::string &v) {
         std::string when, on;
         split(v, ':', &when, &on, "F:0|1");
         int f = inputFrame(when), gained = int(integer(on, 0, 1, "the focus (0 or 1)"));
         cfg.input.push_back({f, bk::focusEvent(gained != 0)});
       }},
      {"--button", "F1-F2:left|right",
       "hold the left or right mouse button from frame F1 through F2: down before\n"
       "F1's messages, up before F2+1's (it counts while the pointer is held)",
       [&](const std::string &v) {
         std::string when, name, from, to;
         split(v, ':', &when, &name, "F1-F2:left|right");
         split(when, '-', &from, &to, "F1-F2:left|right");
         // 0 marks a name that is neither button, and is refused on the next line.
         int button = name == "left" ? 1 : name == "right" ? 2 : 0;
         if (!button) usage("expected the left or right button", name);
         int f1 = inputFrame(from), f2 = inputFrame(to);
         if (f2 < f1) usage("empty frame range", v);
         cfg.input.push_back({f1, bk::buttonEvent(button, true)});
         // The release belongs to the frame after the last held one: "10-12:left" queues down at
         // 10 and up at 13. When F2 is the highest frame number, no later frame exists and F2 + 1
         // would overflow, so no release is queued.
         if (f2 < kMaxFrame) cfg.input.push_back({f2 + 1, bk::buttonEvent(button, false)});
       }},
      {"--pointer-key", "F", "the same as --key F:alt+g: the pointer is let go or taken",
       [&](const std::string &v) {
         int f = inputFrame(v);
         cfg.keys.push_back({f, f, 'G', bk::kModAlt});
       }},
      {"--joy", "F:X,Y,Z,BUTTONS",
       "joystick 0 is connected from frame F (0: from start-up) with axes X, Y, Z\n"
       "(0..65535) and the buttons whose bits BUTTONS (0..15) sets, bit 0 being button 1",
       [&](const std::string &v) {
         const char *form = "F:X,Y,Z,BUTTONS";
         std::string when, x, y, z, b, rest;
         // Each split takes one field off the front and leaves the remainder in rest; the last one
         // yields both Z and the buttons. "5:100,200,300,3" ends as frame 5, axes 100, 200, 300
         // and mask 3, which is buttons 1 and 2.
         split(v, ':', &when, &rest, form);
         split(rest, ',', &x, &rest, form);
         split(rest, ',', &y, &rest, form);
         split(rest, ',', &z, &b, form);
         // Uses frame() where key and mouse options use inputFrame(), because 0 is meaningful
         // here: the joystick is then present from start-up.
         cfg.joy.push_back({frame(when), true, int(integer(x, 0, 65535, "the X axis")),
                            int(integer(y, 0, 65535, "the Y axis")),
                            int(integer(z, 0, 65535, "the Z axis")),
                            unsigned(integer(b, 0, 15, "the buttons"))});
       }},
      {"--unplug", "F", "joystick 0 is unplugged from frame F on",
       [&](const std::string &v) { cfg.joy.push_back({frame(v), false, 0, 0, 0, 0}); }},
      {"--no-joystick", "", "no joystick support at all",
       [&](const std::string &) { cfg.joySupport = false; }},
      {"--args", "\"LINE\"", "the command line handed to the program",
       [&](const std::string &v) { st.line = v; }},
      {"--dump", "F",
       "after frame F (0: right after start-up) print every entity and the camera\n"
       "on standard output, closed by \"end F\"; repeatable",
       [&](const std::string &v) { st.dumps.push_back(frame(v)); }},
      {"--dump-every", "K", "print the world as --dump does after every K-th frame, from 0",
       [&](const std::string &v) {
         st.dumpEvery = int(integer(v, 1, kMaxFrame, "the dump interval"));
       }},
      {"--trace", "",
       "on standard error, one line of loop state after start-up (frame=0) and\n"
       "after each frame F (frame=F)",
       [&](const std::string &) { st.trace = true; }},
      {"--timing", "",
       "at exit, one line on standard error: the loop's real milliseconds per frame\n"
       "(median, 99th percentile), the frames per second of the median, and the sound\n"
       "mixer's milliseconds per frame (median) and share of the loop's time",
       [&](const std::string &) { st.timing = true; }},
      {"--record", "FILE",
       "record the run into FILE (a recorded demo: docs/demos.md); the scripted input is\n"
       "recorded as the game takes it",
       [&](const std::string &v) { DemoStartOptions().record = v; }},
      {"--play", "FILE",
       "play the recording FILE instead of the scripted input, its seed instead of --seed,\n"
       "comparing the world with it after every frame: in sync, exit 0 after its last\n"
       "frame; a drift ends the run at its first frame with exit 1; a file that is no\n"
       "recording or is damaged, one line and exit 2",
       [&](const std::string &v) { DemoStartOptions().play = v; }},
      {"--keep-recording", "KIB",
       "keep the run's recording in memory from start-up as the program does (which keeps\n"
       "65536 KiB), up to KIB KiB (1..65536), for alt+r to save into $XDG_DATA_HOME/skyvex/demos\n"
       "(or ~/.local/share/skyvex/demos)",
       [&](const std::string &v) {
         // The size is given in KiB and shifted to bytes, so 64 becomes 65536. The upper limit is
         // the memory bound shifted the other way, which keeps the result within that bound.
         DemoStartOptions().keep = true;
         DemoStartOptions().keepBytes = size_t(integer(v, 1, int64_t(kDemoMemoryBound >> 10), "the memory")) << 10;
       }},
      {"--timedemo", "", "with --play: at the end, the frames, the real seconds and the frames per second",
       [&](const std::string &) { DemoStartOptions().timedemo = true; }},
      {"--threads", "N",
       "draw with N threads (1..64; default SKYVEX_THREADS, else the settings file's,\n"
       "else the machine's)",
       [&](const std::string &v) { StartOptions().threads = int(integer(v, 1, kGrMaxThreads, "the thread count")); }},
      {"--resolution", "WxH",
       "draw a W x H picture (16..8192 each) of the 640 x 480 screen; captures are that size\n"
       "(default SKYVEX_RESOLUTION, else the settings file's, else 640x480)",
       [&](const std::string &v) {
         int w = 0, h = 0;
         // A parse that succeeds but leaves the width at 0 is refused too, as this option must
         // name an actual size.
         if (!parseResolution(v.c_str(), &w, &h) || w == 0) usage("expected WxH, 16..8192 each", v);
         StartOptions().width = w;
         StartOptions().height = h;
       }},
  };
}

static void printHelp(const std::vector<Option> &opts, FILE *to) {
  std::fputs("usage: skyvex-run [options]\n", to);
  for (const Option &o : opts) {
    std::string left = std::string(o.name) + (*o.value ? " " : "") + o.value;
    std::string help = o.help;
    // The left column is 24 wide, so a form of 24 characters or more would run into its help text.
    // "--camera X,Y,Z,YAW,PITCH" is exactly 24 and gets its own line; clearing left then leaves
    // the column blank beside the help.
    if (left.size() >= 24) {  // a long form gets a line of its own
      std::fprintf(to, "  %s\n", left.c_str());
      left.clear();
    }
    // Prints the help one line at a time, with the option's form beside the first line and blanks
    // beside the rest. At the last line nl is npos, which as a length makes substr take everything
    // that remains.
    size_t start = 0;
    while (true) {
      size_t nl = help.find('\n', start);
      std::fprintf(to, "  %-24s%s\n", start == 0 ? left.c_str() : "",
                  help.substr(start, nl == std::string::npos ? nl : nl - start).c_str());
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  std::fputs("  --help                  this text\n"
            "Frames count from 1: frame F is the F-th run of the loop, an input at F arrives\n"
            "before frame F's messages, --dump F and the trace line frame=F show the state\n"
            "after frame F, and frame 0 is start-up. Frame numbers go up to 2147483647.\n"
            "An option that sets one value (--frames, --capture, --audio...) and is given twice\n"
            "counts as last given: of --capture or --audio only the last folder or file is\n"
            "made. A refused option or output ends the runner before the first frame with\n"
            "one line and exit code 2.\n"
            "key names: letters, digits, caps, shift, ctrl, alt, super, home, end, insert, delete, up,\n"
            "down, left, right, comma, period, slash, space, enter, escape, f1..f12, and the settings\n"
            "file's key names (\"Keypad 8\", \";\", PageUp...); alt+NAME is NAME\n"
            "pressed with Alt held (Alt goes down just before it and up just after it), so\n"
            "alt+enter puts the display at full screen and back, alt+s saves a screenshot\n"
            "of the picture shown (into the --capture folder when there is one, else where\n"
            "the program saves them), alt+m mutes the sound (the --audio file records\n"
            "silence) and brings it back, alt+g lets the pointer go or takes it\n", to);
}

// The order matters: all options are read before combinations are checked, outputs are made only
// after that, and the exit handlers and hooks must be in place before WinMain starts the game.
int main(int argc, char **argv) {
  headless::Config &cfg = headless::config();
  RunnerState st;
  std::vector<Option> opts = options(cfg, st);
  // Without options it would run the world for ever in silence: most
  // likely the options were forgotten.
  if (argc < 2) {
    printHelp(opts, stderr);
    return 2;
  }
  for (int i = 1; i < argc; i++) {
    std::string name = argv[i];
    if (name == "--help") {
      printHelp(opts, stdout);
      return 0;
    }
    const Option *found = nullptr;
    for (const Option &o : opts)
      if (name == o.name) found = &o;
    // This relies on usage() not returning, since found is null here and is used just below.
    if (!found) usage("unknown option", name);
    if (!*found->value) {
      found->apply("");
      continue;
    }
    if (i + 1 >= argc) usage("missing value for", name);
    // The next argument is taken as the value whatever it looks like, so "--audio --trace" names a
    // file "--trace".
    found->apply(argv[++i]);
  }
  // Checked after the loop so that the options may come in either order.
  if (DemoStartOptions().timedemo && DemoStartOptions().play.empty()) usage("--timedemo needs --play", "");
  if (!DemoStartOptions().record.empty() && !DemoStartOptions().play.empty())
    usage("--record and --play cannot go together", "");
  // A dump after the last frame would never be printed.
  for (int d : st.dumps)
    if (cfg.frames >= 0 && d > cfg.frames)
      usage("--dump frame " + std::to_string(d) + " comes after the last frame",
            std::to_string(cfg.frames));
  // The outputs are made once all options are read: of an option given
  // twice only the last one's.
  if (!cfg.captureDir.empty() && mkdir(cfg.captureDir.c_str(), 0777) != 0 && errno != EEXIST)
    usage(std::string("cannot make the capture folder (") + std::strerror(errno) + ")", cfg.captureDir);
  std::string why;
  if (!st.audio.empty() && !headless::recordSound(st.audio, &why))
    usage("cannot write the sound file (" + why + ")", st.audio);
  // The hooks below capture these locals by copy, so they hold no reference to st.
  const bool trace = st.trace, haveCamera = st.haveCamera, timing = st.timing;
  // Registered first, so run last, after the timing line: the sound file
  // is finished, and a run whose sound file or captures could not all be
  // written fails (each failed capture has its line already).
  std::atexit([] {
    const bool soundWritten = headless::finishRecording();
    if (soundWritten && headless::failedCaptures() == 0) return;
    // _Exit does not flush stdio buffers, so without this the last dump lines could be lost when
    // standard output is a file or pipe.
    std::fflush(nullptr);
    std::_Exit(1);  // exit() cannot be called again from inside exit
  });
  if (timing) std::atexit(frame_timing::Report);
  float cam[5];
  for (int i = 0; i < 5; i++) cam[i] = st.cam[i];
  std::string line = st.line;
  const std::vector<int> dumps = st.dumps;
  const int dumpEvery = st.dumpEvery;
  // Prints the world at most once per call, even when a frame matches --dump-every and several
  // --dump options. Frame 0 matches any interval, as 0 % K is 0.
  auto dumpAt = [dumps, dumpEvery](int f) {
    if (dumpEvery > 0 && f % dumpEvery == 0) {
      DumpWorld(f);
      return;
    }
    for (int d : dumps)
      if (d == f) {
        DumpWorld(f);
        return;
      }
  };
  // The dump and the trace line of the state after frame f, once each.
  static int lastReported = -1;
  // The two hooks each hold their own copy of this lambda, so lastReported must be static to be
  // shared between them. Starting at -1 lets frame 0 through, and a close that arrives after its
  // frame was already reported prints nothing.
  auto report = [=](int f) {
    if (f <= lastReported) return;
    lastReported = f;
    dumpAt(f);
    if (trace)
      std::fprintf(stderr,
                   "trace frame=%d GameTime=%.3f dt=%.3f paused=%d SwitchCam=%.3f target=%d "
                   "view=%d joy=%d shown=%d usekeys=%d\n",
                   f, GameTime, dt, paused, SwitchCam, listIndex(Camera.next), Camera.flag,
                   JoyActive, headless::displayShown() ? 1 : 0, UseKeys);
  };

  cfg.onFrame = [=](int f) {
    // Ticks before anything else in the hook, so the time spent on dumps and trace lines counts
    // towards the iteration now starting.
    if (timing) frame_timing::Tick();
    // The frame count quits with the key the game's Q is at.
    headless::config().quitKey = KeyAt('Q');
    // The camera is placed before report(0) runs below, so the dump and trace line of frame 0
    // already show it.
    if (f == 1 && haveCamera) {
      Camera.x = Camx = cam[0];
      Camera.y = Camy = cam[1];
      Camera.z = Camz = cam[2];
      Camera.yaw = cam[3];
      Camera.pitch = cam[4];
      Camera.roll = 0;
      // Clears the motion values along with the position, so none set during start-up carry over.
      Camera.dx = Camera.dy = Camera.dz = 0;
      Camera.dyaw = Camera.dpitch = Camera.droll = 0;
      Camera.flag = kRoleCameraSource;
      Camera.next = Camera.prev = nullptr;
    }
    // Frame f begins when f - 1 frames have run.
    report(f - 1);
  };
  // The program may end inside a frame: after its passes (Q, F2, the
  // frame count) the latest swap's frame has run whole; a quit that came
  // with the frame's messages leaves the frame before it the last.
  cfg.onDisplayClose = [=]() { report(headless::presents()); };
  // build/skyvex-run started from the source tree's root (or anywhere)
  // finds the models in the system/ folder beside its build folder.
  const std::string beside = modelFolderBeside(programFolder());
  // Added after any folders already in the list, and before WinMain, which does not return until
  // the run is over.
  if (!beside.empty()) ModelFolders().push_back(beside);
  // The result becomes the exit code, and returning from main then runs the exit handlers, the
  // last of which can still change the code to 1.
  return WinMain(nullptr, nullptr, line.c_str(), SW_SHOWNORMAL);
}
