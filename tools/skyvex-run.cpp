// skyvex-run: the whole program on the headless backend, driven by
// options. Tests, captures and benchmarks use it; its options are a
// stable interface.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "3dmain.h"
#include "backend/headless.h"
#include "winstuff.h"

static const char kHelp[] =
    "usage: skyvex-run [options]\n"
    "  --frames N              run N frames, then quit as the Q key would (without a board:\n"
    "                          N loop iterations, then close the window)\n"
    "  --seed S                seed the random generator with S instead of the clock\n"
    "  --step-ms M             the clock advances M ms per frame (default 16)\n"
    "  --real-time             use the real clock\n"
    "  --key F:NAME            press key NAME before frame F's messages, release it before F+1's\n"
    "  --hold F1-F2:NAME       hold NAME from frame F1 through F2, auto-repeating every frame\n"
    "  --close F               the user closes the window before frame F's messages\n"
    "  --capture DIR           write captured frames as DIR/frame-NNNNNN.png\n"
    "  --capture-every K       capture every K-th frame (default 1)\n"
    "  --camera X,Y,Z,YAW,PITCH  after start-up, put the camera there (angles in table steps),\n"
    "                          as its own position source and with no target\n"
    "  --no-board              behave as if no rasteriser board were present\n"
    "  --args \"LINE\"           the command line handed to the program\n"
    "  --trace                 one line of loop state per frame on standard error\n"
    "  --help                  this text\n"
    "key names: letters, digits, caps, shift, ctrl, home, end, insert, delete, up, down, left,\n"
    "right, comma, period, slash, space, enter, escape, f1..f12\n";

static int keyCode(const std::string &name) {
  if (name.size() == 1) {
    char c = name[0];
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
               {"enter", VK_RETURN}, {"escape", VK_ESCAPE}};
  for (const auto &t : table)
    if (strcasecmp(name.c_str(), t.name) == 0) return t.vk;
  if ((name[0] == 'f' || name[0] == 'F') && name.size() <= 3) {
    char *end = nullptr;
    long n = std::strtol(name.c_str() + 1, &end, 10);
    if (*end == '\0' && n >= 1 && n <= 12) return int(VK_F1 + n - 1);
  }
  return -1;
}

[[noreturn]] static void usage(const char *why, const char *arg) {
  std::fprintf(stderr, "skyvex-run: %s%s%s\n(see skyvex-run --help)\n", why, arg ? ": " : "",
               arg ? arg : "");
  std::exit(2);
}

static long number(const char *s, const char *what) {
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno || end == s || *end) usage(what, s);
  return v;
}

static int listIndex(const entity_t *e) {
  int i = 0;
  for (entity_t *p = Head; p; p = p->next, i++)
    if (p == e) return i;
  return -1;
}

int main(int argc, char **argv) {
  headless::Config &cfg = headless::config();
  std::string line;
  bool trace = false, haveCamera = false;
  float cam[5] = {};
  for (int i = 1; i < argc; i++) {
    std::string o = argv[i];
    auto value = [&]() -> const char * {
      if (i + 1 >= argc) usage("missing value for", o.c_str());
      return argv[++i];
    };
    if (o == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (o == "--frames") {
      cfg.frames = int(number(value(), "bad frame count"));
      if (cfg.frames < 0) usage("bad frame count", argv[i]);
    } else if (o == "--seed") {
      cfg.hasSeed = true;
      cfg.seed = unsigned(number(value(), "bad seed"));
    } else if (o == "--step-ms") {
      cfg.stepMs = int(number(value(), "bad step"));
      if (cfg.stepMs < 0) usage("bad step", argv[i]);
    } else if (o == "--real-time") {
      cfg.realTime = true;
    } else if (o == "--key" || o == "--hold") {
      std::string v = value();
      size_t colon = v.find(':');
      if (colon == std::string::npos) usage("expected FRAME:NAME", v.c_str());
      std::string when = v.substr(0, colon), name = v.substr(colon + 1);
      int vk = keyCode(name);
      if (vk < 0) usage("unknown key name", name.c_str());
      int f1, f2;
      if (o == "--key") {
        f1 = f2 = int(number(when.c_str(), "bad frame"));
      } else {
        size_t dash = when.find('-');
        if (dash == std::string::npos) usage("expected F1-F2:NAME", v.c_str());
        f1 = int(number(when.substr(0, dash).c_str(), "bad frame"));
        f2 = int(number(when.substr(dash + 1).c_str(), "bad frame"));
        if (f2 < f1) usage("empty frame range", v.c_str());
      }
      for (int f = f1; f <= f2; f++) cfg.keys.push_back({f, vk, true, f > f1});
      cfg.keys.push_back({f2 + 1, vk, false, false});
    } else if (o == "--close") {
      cfg.closeAt = int(number(value(), "bad frame"));
    } else if (o == "--capture") {
      cfg.captureDir = value();
      if (mkdir(cfg.captureDir.c_str(), 0777) != 0 && errno != EEXIST)
        usage("cannot create capture folder", cfg.captureDir.c_str());
    } else if (o == "--capture-every") {
      cfg.captureEvery = int(number(value(), "bad capture interval"));
      if (cfg.captureEvery < 1) usage("bad capture interval", argv[i]);
    } else if (o == "--camera") {
      const char *v = value();
      if (std::sscanf(v, "%f,%f,%f,%f,%f", &cam[0], &cam[1], &cam[2], &cam[3], &cam[4]) != 5)
        usage("expected X,Y,Z,YAW,PITCH", v);
      if (cam[3] < 0 || cam[3] >= 32768 || cam[4] < 0 || cam[4] >= 32768)
        usage("angles must lie in [0, 32768)", v);
      haveCamera = true;
    } else if (o == "--no-board") {
      cfg.noBoard = true;
    } else if (o == "--args") {
      line = value();
    } else if (o == "--trace") {
      trace = true;
    } else {
      usage("unknown option", o.c_str());
    }
  }

  cfg.onFrame = [=](int f) {
    if (f == 0 && haveCamera) {
      Camera.x = Camx = cam[0];
      Camera.y = Camy = cam[1];
      Camera.z = Camz = cam[2];
      Camera.yaw = cam[3];
      Camera.pitch = cam[4];
      Camera.roll = 0;
      Camera.dx = Camera.dy = Camera.dz = 0;
      Camera.dyaw = Camera.dpitch = Camera.droll = 0;
      Camera.flag = 1;
      Camera.next = Camera.prev = nullptr;
    }
    if (trace)
      std::fprintf(stderr,
                   "trace frame=%d GameTime=%.3f dt=%.3f paused=%d SwitchCam=%.3f target=%d "
                   "view=%d joy=%d shown=%d usekeys=%d\n",
                   f, GameTime, dt, paused, SwitchCam, listIndex(Camera.next), Camera.flag,
                   JoyActive, headless::displayShown() ? 1 : 0, UseKeys);
  };
  return WinMain(nullptr, nullptr, line.c_str(), SW_SHOWNORMAL);
}
