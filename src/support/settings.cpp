#include "support/settings.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "support/regular_file.h"
#include "support/resolution.h"

namespace {

// A settings file is a few hundred bytes; anything much larger is some
// other file and is not read.
const size_t kMaxFileBytes = 64 * 1024;
// Names and values quoted in a problem line are cut to this length.
const size_t kMaxQuoted = 40;
const float kMaxMouseScale = 1000;
const int kMaxVolume = 100;

}  // namespace

std::string withoutBlanks(const std::string &s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string quotedInProblem(const std::string &s) {
  std::string q;
  for (char c : s.substr(0, kMaxQuoted)) {
    unsigned char u = static_cast<unsigned char>(c);
    q += u >= 32 && u < 127 ? c : '?';
  }
  return "\"" + q + (s.size() > kMaxQuoted ? "...\"" : "\"");
}

namespace {

bool readYesNo(const std::string &v, bool *out) {
  static const char *const yes[] = {"yes", "on", "true", "1"};
  static const char *const no[] = {"no", "off", "false", "0"};
  for (int i = 0; i < 4; i++) {
    if (strcasecmp(v.c_str(), yes[i]) == 0) {
      *out = true;
      return true;
    }
    if (strcasecmp(v.c_str(), no[i]) == 0) {
      *out = false;
      return true;
    }
  }
  return false;
}

// A whole decimal number from lo to hi, without sign or spaces.
bool readWhole(const std::string &v, int lo, int hi, int *out) {
  if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) return false;
  int n = std::atoi(v.c_str());
  if (n < lo || n > hi) return false;
  *out = n;
  return true;
}

bool readScale(const std::string &v, float *out) {
  if (v.empty()) return false;
  char *end = nullptr;
  errno = 0;
  double d = std::strtod(v.c_str(), &end);
  if (errno || *end != 0 || !std::isfinite(d) || std::fabs(d) > kMaxMouseScale) return false;
  *out = float(d);
  return true;
}

// windows = two (the console and the display each a window) or one.
bool readWindows(const std::string &v, bool *one) {
  if (strcasecmp(v.c_str(), "one") == 0) *one = true;
  else if (strcasecmp(v.c_str(), "two") == 0) *one = false;
  else return false;
  return true;
}

bool readResolution(const std::string &v, Settings &s) {
  std::string lower = v;
  for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return parseResolution(lower.c_str(), &s.resolutionWidth, &s.resolutionHeight);
}

struct Rule {
  const char *name;
  const char *expected;  // what a bad value is told it should be
  std::function<bool(const std::string &value, Settings &s)> read;
};

const char kKeyExpected[] = "a key's name, as SDL or the key help names it; not Caps Lock, Alt, Super or F10";
const char kPadExpected[] =
    "a pad button's name: a, b, x, y, leftshoulder, rightshoulder, back, start, leftstick, rightstick or guide";

bool readKey(const std::string &v, int *out) {
  const int vk = keyFromName(v);
  if (vk < 0) return false;
  *out = vk;
  return true;
}

bool readPadButton(const std::string &v, int *out) {
  const int b = padButtonFromName(v);
  if (b < 0) return false;
  *out = b;
  return true;
}

const Rule kRules[] = {
    {"resolution", "native or WxH, 16 to 8192 each", readResolution},
    {"threads", "a whole number from 1 to 64",
     [](const std::string &v, Settings &s) { return readWhole(v, 1, kMaxThreads, &s.threads); }},
    {"fullscreen", "yes or no", [](const std::string &v, Settings &s) { return readYesNo(v, &s.fullscreen); }},
    {"vsync", "yes or no", [](const std::string &v, Settings &s) { return readYesNo(v, &s.vsync); }},
    {"mouse_x_scale", "a number from -1000 to 1000",
     [](const std::string &v, Settings &s) { return readScale(v, &s.mouseXScale); }},
    {"mouse_y_scale", "a number from -1000 to 1000",
     [](const std::string &v, Settings &s) { return readScale(v, &s.mouseYScale); }},
    {"invert_mouse_y", "yes or no",
     [](const std::string &v, Settings &s) { return readYesNo(v, &s.invertMouseY); }},
    {"keyboard_fire", "yes or no",
     [](const std::string &v, Settings &s) { return readYesNo(v, &s.keyboardFire); }},
    {"sound", "yes or no", [](const std::string &v, Settings &s) { return readYesNo(v, &s.sound); }},
    {"volume", "a whole number from 0 to 100",
     [](const std::string &v, Settings &s) { return readWhole(v, 0, kMaxVolume, &s.volume); }},
    {"show_fps", "yes or no", [](const std::string &v, Settings &s) { return readYesNo(v, &s.showFps); }},
    {"show_pause", "yes or no", [](const std::string &v, Settings &s) { return readYesNo(v, &s.showPause); }},
    {"camera_moves_on", "yes or no",
     [](const std::string &v, Settings &s) { return readYesNo(v, &s.cameraMovesOn); }},
    {"crosshair", "yes or no", [](const std::string &v, Settings &s) { return readYesNo(v, &s.crosshair); }},
    {"keys_at_start", "yes or no",
     [](const std::string &v, Settings &s) { return readYesNo(v, &s.keysAtStart); }},
    {"remember_window", "yes or no",
     [](const std::string &v, Settings &s) { return readYesNo(v, &s.rememberWindow); }},
    {"windows", "one or two", [](const std::string &v, Settings &s) { return readWindows(v, &s.oneWindow); }},
};

// The rules above, then one for each of the game's keys and pad buttons.
const std::vector<Rule> &rules() {
  static const std::vector<Rule> all = [] {
    std::vector<Rule> r(std::begin(kRules), std::end(kRules));
    for (int i = 0; i < kGameKeys; i++)
      r.push_back({gameKey(i).setting, kKeyExpected,
                   [i](const std::string &v, Settings &s) { return readKey(v, &s.keys[size_t(i)]); }});
    for (int i = 0; i < kPadButtons; i++)
      r.push_back({padButton(i).setting, kPadExpected,
                   [i](const std::string &v, Settings &s) { return readPadButton(v, &s.padButtons[size_t(i)]); }});
    return r;
  }();
  return all;
}

const Rule *findRule(const std::string &name) {
  for (const Rule &r : rules())
    if (strcasecmp(name.c_str(), r.name) == 0) return &r;
  return nullptr;
}

// A key or button the file's lines leave serving two: the one of the later
// line goes back to its own place, once for each such pair, until none
// serves two (one going back may meet another line's). places[i] is where
// i is now, original[i] its own place, line[i] the line that moved it (0:
// none). Each line given back adds its problem to *problems by its line.
void giveBackDoubles(int count, int *places, const int *original, int *line,
                     const std::function<std::string(int)> &name, const std::function<std::string(int)> &label,
                     std::multimap<int, std::string> *problems) {
  for (bool again = true; again;) {
    again = false;
    for (int a = 0; a < count && !again; a++)
      for (int b = 0; b < count && !again; b++) {
        if (a == b || places[a] != places[b] || line[b] == 0 || line[b] < line[a]) continue;
        problems->insert({line[b], name(b) + " = " + label(places[b]) + ": " + label(places[b]) +
                                       " is already " + name(a) + ", line ignored"});
        places[b] = original[b];
        line[b] = 0;
        again = true;
      }
  }
}

// One line of the file; false with the reason in *why when it is ignored.
bool parseLine(std::string line, Settings &s, std::string *why) {
  line = withoutBlanks(line.substr(0, line.find('#')));
  if (line.empty()) return true;
  for (char c : line)
    if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) {
      *why = "control characters, not text";
      return false;
    }
  size_t eq = line.find('=');
  std::string name = eq == std::string::npos ? std::string() : withoutBlanks(line.substr(0, eq));
  if (name.empty()) {
    *why = "not \"name = value\"";
    return false;
  }
  std::string value = withoutBlanks(line.substr(eq + 1));
  const Rule *r = findRule(name);
  if (!r) {
    *why = "unknown name " + quotedInProblem(name);
    return false;
  }
  if (value.empty()) {
    *why = std::string("no value for ") + r->name + " (" + r->expected + ")";
    return false;
  }
  if (!readSetting(name, value, &s)) {
    *why = "bad value " + quotedInProblem(value) + " for " + r->name + " (" + r->expected + ")";
    return false;
  }
  return true;
}

// The whole file into *text, or false with the problem in *why. Only a
// regular file is read, and without waiting: a FIFO put in its place
// cannot hang the start.
bool readFile(const std::string &path, std::string *text, std::string *why, bool *missing) {
  long long size = 0;
  FileProblem problem;
  FILE *f = OpenRegularFile(path.c_str(), &size, &problem);
  // Only no file at all is no problem: a file where the configuration
  // folder should be is said.
  *missing = problem.error == ENOENT;
  if (!f) {
    *why = problem.reason;
    return false;
  }
  // The size is checked before reading and as it goes: the file may grow.
  bool tooLarge = size_t(size) > kMaxFileBytes;
  char buf[4096];
  while (!tooLarge) {
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    if (n == 0) break;
    text->append(buf, n);
    tooLarge = text->size() > kMaxFileBytes;
  }
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (tooLarge) {
    *why = "larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB, not a settings file";
    return false;
  }
  if (failed) {
    *why = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

std::string settingsPath(const char *configHome, const char *home) {
  if (configHome && configHome[0] == '/') return std::string(configHome) + "/skyvex/skyvex.conf";
  if (home && home[0] == '/') return std::string(home) + "/.config/skyvex/skyvex.conf";
  return "";
}

bool readSetting(const std::string &name, const std::string &value, Settings *s) {
  const Rule *r = findRule(name);
  const std::string v = withoutBlanks(value);
  if (!r || v.empty()) return false;
  Settings changed = *s;
  if (!r->read(v, changed)) return false;
  *s = changed;
  return true;
}

Settings parseSettings(const std::string &text, const std::string &fileName,
                       std::vector<std::string> *problems) {
  Settings s;
  // Some editors begin a UTF-8 file with a byte-order mark: it is no part
  // of the first line.
  static const char kByteOrderMark[] = "\xEF\xBB\xBF";
  size_t start = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  // The line that last moved each key and pad button (0: none), and the
  // problems by their lines.
  int keyLine[kGameKeys] = {}, padLine[kPadButtons] = {};
  std::multimap<int, std::string> byLine;
  for (int number = 1; start < text.size(); number++) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string why;
    const Settings before = s;
    if (!parseLine(line, s, &why)) byLine.insert({number, why + ", line ignored"});
    for (int i = 0; i < kGameKeys; i++)
      if (s.keys[size_t(i)] != before.keys[size_t(i)]) keyLine[i] = number;
    for (int i = 0; i < kPadButtons; i++)
      if (s.padButtons[size_t(i)] != before.padButtons[size_t(i)]) padLine[i] = number;
    start = end + 1;
  }
  const KeyPlaces keys = originalKeyPlaces();
  giveBackDoubles(
      kGameKeys, s.keys.data(), keys.data(), keyLine, [](int i) { return std::string(gameKey(i).setting); },
      keyLabel, &byLine);
  const PadPlaces pad = originalPadPlaces();
  giveBackDoubles(
      kPadButtons, s.padButtons.data(), pad.data(), padLine, [](int i) { return std::string(padButton(i).setting); },
      padButtonName, &byLine);
  for (const auto &[number, why] : byLine) problems->push_back(fileName + ":" + std::to_string(number) + ": " + why);
  return s;
}

Settings loadSettings(const std::string &path, std::vector<std::string> *problems) {
  if (path.empty()) return Settings();
  std::string text, why;
  bool missing = false;
  if (!readFile(path, &text, &why, &missing)) {
    if (!missing) problems->push_back(path + ": " + why + ", no settings read");
    return Settings();
  }
  return parseSettings(text, path, problems);
}

std::vector<std::string> settingNames() {
  std::vector<std::string> names;
  for (const Rule &r : rules()) names.push_back(r.name);
  return names;
}
