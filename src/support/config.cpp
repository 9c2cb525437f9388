#include "support/config.h"

#include <cstdarg>
#include <cstdio>

#include "support/resolution.h"
#include "support/window_state.h"

namespace {

// A variable's value without the blanks around it; empty when it is not
// set, which is as good as not set.
std::string valueOf(const ConfigSources &from, const char *name) {
  const char *v = from.getenv(name);
  return v ? withoutBlanks(v) : std::string();
}

std::string printed(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char *format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

const char *loopsName(ConfigLoops loops) {
  return loops == ConfigLoops::plain  ? "plain"
         : loops == ConfigLoops::sse2 ? "sse2"
         : loops == ConfigLoops::avx2 ? "avx2"
                                      : "avx512";
}

}  // namespace

Config buildConfig(const ConfigSources &from, std::vector<std::string> *problems) {
  Config c;
  c.settings = loadSettings(settingsPath(from.getenv("XDG_CONFIG_HOME"), from.getenv("HOME")), problems);
  Settings &s = c.settings;

  // The picture's size: a bad value draws the screen's own size, whatever
  // the file says. With the option the variable is not read.
  const std::string resolution = from.options.width >= 0 ? "" : valueOf(from, "SKYVEX_RESOLUTION");
  if (!resolution.empty() && !readSetting("resolution", resolution, &s)) {
    problems->push_back(printed("SKYVEX_RESOLUTION=%s is not native, 640x480 or WxH (%d to %d each); "
                                "drawing at 640x480",
                                from.getenv("SKYVEX_RESOLUTION"), kMinPictureSide, kMaxPictureSide));
    s.resolutionWidth = s.resolutionHeight = -1;
  }
  if (from.options.width >= 0) {
    s.resolutionWidth = from.options.width;
    s.resolutionHeight = from.options.height;
  }

  const std::string look = valueOf(from, "SKYVEX_LOOK");
  c.boardLook = look == "board";
  if (!look.empty() && look != "board" && look != "full")
    problems->push_back("SKYVEX_LOOK=" + quotedInProblem(from.getenv("SKYVEX_LOOK")) +
                        " is not board or full; showing the picture in full colour");

  const ConfigLoops best = from.avx512 ? ConfigLoops::avx512 : from.avx2 ? ConfigLoops::avx2 : ConfigLoops::sse2;
  const std::string loops = valueOf(from, "SKYVEX_CPU");
  c.loops = best;
  if (loops == "plain") {
    c.loops = ConfigLoops::plain;
  } else if (loops == "sse2") {
    c.loops = ConfigLoops::sse2;
  } else if (loops == "avx2") {
    if (from.avx2)
      c.loops = ConfigLoops::avx2;
    else
      problems->push_back(printed("SKYVEX_CPU=avx2, but this processor has no AVX2; using %s", loopsName(best)));
  } else if (loops == "avx512") {
    if (from.avx512)
      c.loops = ConfigLoops::avx512;
    else
      problems->push_back(printed("SKYVEX_CPU=avx512, but this processor has no AVX-512; using %s", loopsName(best)));
  } else if (!loops.empty()) {
    problems->push_back(printed("SKYVEX_CPU=%s is not plain, sse2, avx2 or avx512; using %s", from.getenv("SKYVEX_CPU"),
                                loopsName(best)));
  }

  // The thread count: a bad value leaves the file's, else the machine's.
  // With the option the variable is not read.
  const std::string threads = from.options.threads > 0 ? "" : valueOf(from, "SKYVEX_THREADS");
  if (!threads.empty() && !readSetting("threads", threads, &s))
    problems->push_back(printed("SKYVEX_THREADS=%s is not a thread count from 1 to %d; using the machine's",
                                from.getenv("SKYVEX_THREADS"), kMaxThreads));
  if (from.options.threads > 0) s.threads = from.options.threads;

  // One window or two: a bad value leaves the file's.
  const std::string windows = valueOf(from, "SKYVEX_WINDOWS");
  if (!windows.empty() && !readSetting("windows", windows, &s))
    problems->push_back("SKYVEX_WINDOWS=" + quotedInProblem(from.getenv("SKYVEX_WINDOWS")) + " is not one or two; " +
                        (s.oneWindow ? "opening one window" : "opening two windows"));

  if (s.rememberWindow) c.windowStateFile = windowStatePath(from.getenv("XDG_STATE_HOME"), from.getenv("HOME"));
  return c;
}
