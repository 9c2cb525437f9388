// The configuration settled at start: each value from the runner's option,
// else the environment, else the settings file, else the default; every
// problem on one line, once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../scratch_support.h"
#include "support/config.h"

namespace {

using Variables = std::map<std::string, std::string>;

// A settings file in a configuration folder of its own, and the sources
// that find it through XDG_CONFIG_HOME with `vars` as the whole
// environment, on a processor with AVX2.
struct Sources {
  // The folder goes when this object does, so the object has to live until the last build. Don't
  // copy a Sources: the copy's end would remove the folder under the original.
  ScratchFolder folder;
  Variables vars;
  ConfigOptions options;
  bool avx512 = false;  // the processor runs the AVX-512 span loop (AVX2 it always runs here)
  explicit Sources(const std::string &fileText) {
    mkdir((folder.path + "/skyvex").c_str(), 0755);
    // Empty text writes no file at all, so the defaults are tested with the file missing, not
    // merely blank.
    if (!fileText.empty()) std::ofstream(folder.path + "/skyvex/skyvex.conf") << fileText;
    // Set in every case, so that the search for the file leads here and not to the configuration
    // of whoever runs the tests.
    vars["XDG_CONFIG_HOME"] = folder.path;
  }
  // Reads the members afresh at each call, so a test can change a variable or an option and build
  // again from the same object.
  Config build(std::vector<std::string> *problems) const {
    ConfigSources from;
    from.options = options;
    from.avx2 = true;
    from.avx512 = avx512;
    const Variables copy = vars;
    // The lambda holds its own copy of the variables, and the pointers it returns point into that
    // copy. Like the real getenv it gives null for a name that is not set, which is different from
    // a variable set to blanks.
    from.getenv = [copy](const char *name) -> const char * {
      auto it = copy.find(name);
      return it == copy.end() ? nullptr : it->second.c_str();
    };
    return buildConfig(from, problems);
  }
};

// One value of the configuration as text, by the settings file's name.
std::string valueNamed(const Config &c, const std::string &name) {
  const Settings &s = c.settings;
  auto yesNo = [](bool b) { return std::string(b ? "yes" : "no"); };
  // %g drops trailing zeros, so 10.0 reads "10" and -2.5 reads "-2.5", the way the tables below
  // spell them.
  auto number = [](float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(f));
    return std::string(text);
  };
  if (name == "resolution") return std::to_string(s.resolutionWidth) + "x" + std::to_string(s.resolutionHeight);
  if (name == "threads") return std::to_string(s.threads);
  // The look and the loops are read from the Config itself; the other names come from the Settings
  // inside it.
  if (name == "look") return c.boardLook ? "board" : "full";
  if (name == "loops")
    return c.loops == ConfigLoops::plain  ? "plain"
           : c.loops == ConfigLoops::sse2 ? "sse2"
           : c.loops == ConfigLoops::avx2 ? "avx2"
                                          : "avx512";
  if (name == "fullscreen") return yesNo(s.fullscreen);
  if (name == "vsync") return yesNo(s.vsync);
  if (name == "mouse_x_scale") return number(s.mouseXScale);
  if (name == "mouse_y_scale") return number(s.mouseYScale);
  if (name == "invert_mouse_y") return yesNo(s.invertMouseY);
  if (name == "keyboard_fire") return yesNo(s.keyboardFire);
  if (name == "sound") return yesNo(s.sound);
  if (name == "volume") return std::to_string(s.volume);
  if (name == "show_fps") return yesNo(s.showFps);
  if (name == "show_pause") return yesNo(s.showPause);
  if (name == "camera_moves_on") return yesNo(s.cameraMovesOn);
  if (name == "crosshair") return yesNo(s.crosshair);
  if (name == "remember_window") return yesNo(s.rememberWindow);
  if (name == "windows") return s.oneWindow ? "one" : "two";
  // A name mistyped in a table, or a new one not added above, fails the running test here with the
  // name in the message.
  ADD_FAILURE() << "no value named " << name;
  return "";
}

// Each value through the sources it has, added one over the other: the
// default alone, the file's line, the environment's variable over it, the
// runner's option over both. Blanks around an environment value do not
// count.
TEST(Config, EachValueFromTheOptionElseTheEnvironmentElseTheFileElseTheDefault) {
  const ConfigOptions noOption;
  // The table keeps pointers to these two, so they must stay in scope as long as it does. Each
  // sets just the option its case is about.
  ConfigOptions threads7, picture320;
  threads7.threads = 7;
  picture320.width = 320;
  picture320.height = 240;
  struct Case {
    const char *name;
    const char *fileLine;            // null: the file cannot say
    const char *variable, *envValue;  // null: no environment variable
    const ConfigOptions *option;      // null: no runner option
    const char *byDefault, *byFile, *byEnv, *byOption;
  } cases[] = {
      {"resolution", "resolution = 800x600", "SKYVEX_RESOLUTION", " 400x300\t", &picture320, "-1x-1", "800x600",
       "400x300", "320x240"},
      {"resolution", "resolution = 800x600", "SKYVEX_RESOLUTION", "native", nullptr, "-1x-1", "800x600", "0x0",
       nullptr},
      {"threads", "threads = 3", "SKYVEX_THREADS", "5 ", &threads7, "0", "3", "5", "7"},
      {"look", nullptr, "SKYVEX_LOOK", " board ", nullptr, "full", nullptr, "board", nullptr},
      {"loops", nullptr, "SKYVEX_CPU", "plain\t", nullptr, "avx2", nullptr, "plain", nullptr},
      {"loops", nullptr, "SKYVEX_CPU", "sse2", nullptr, "avx2", nullptr, "sse2", nullptr},
      {"fullscreen", "fullscreen = yes", nullptr, nullptr, nullptr, "no", "yes", nullptr, nullptr},
      {"vsync", "vsync = no", nullptr, nullptr, nullptr, "yes", "no", nullptr, nullptr},
      {"mouse_x_scale", "mouse_x_scale = -2.5", nullptr, nullptr, nullptr, "10", "-2.5", nullptr, nullptr},
      {"mouse_y_scale", "mouse_y_scale = 4", nullptr, nullptr, nullptr, "1", "4", nullptr, nullptr},
      {"invert_mouse_y", "invert_mouse_y = yes", nullptr, nullptr, nullptr, "no", "yes", nullptr, nullptr},
      {"keyboard_fire", "keyboard_fire = no", nullptr, nullptr, nullptr, "yes", "no", nullptr, nullptr},
      {"sound", "sound = off", nullptr, nullptr, nullptr, "yes", "no", nullptr, nullptr},
      {"volume", "volume = 35", nullptr, nullptr, nullptr, "100", "35", nullptr, nullptr},
      {"show_fps", "show_fps = on", nullptr, nullptr, nullptr, "no", "yes", nullptr, nullptr},
      {"show_pause", "show_pause = 1", nullptr, nullptr, nullptr, "no", "yes", nullptr, nullptr},
      {"camera_moves_on", "camera_moves_on = no", nullptr, nullptr, nullptr, "yes", "no", nullptr, nullptr},
      {"crosshair", "crosshair = yes", nullptr, nullptr, nullptr, "no", "yes", nullptr, nullptr},
      {"remember_window", "remember_window = no", nullptr, nullptr, nullptr, "yes", "no", nullptr, nullptr},
      {"windows", "windows = one", "SKYVEX_WINDOWS", " two\t", nullptr, "two", "one", "two", nullptr},
      {"windows", "windows = two", "SKYVEX_WINDOWS", "ONE", nullptr, "two", "two", "one", nullptr},
  };
  for (const Case &c : cases) {
    // The layers add up: the file's line stays in place under the environment, and both stay under
    // the option. For threads that is 0 with nothing, 3 from the file, 5 with the variable over it
    // and 7 with the option over both. The file flag of the last two layers depends on fileLine,
    // because look and loops have no line to write.
    struct Layer {
      const char *what, *want;
      bool file, env, option;
    } layers[] = {{"the default", c.byDefault, false, false, false},
                  {"the file", c.byFile, true, false, false},
                  {"the environment", c.byEnv, c.fileLine != nullptr, true, false},
                  {"the option", c.byOption, c.fileLine != nullptr, c.variable != nullptr, true}};
    for (const Layer &l : layers) {
      // Must come before the sources are built: a layer without an expected value can have a null
      // fileLine, variable or option, and the lines below use those pointers unchecked.
      // Fullscreen, for example, stops after its first two layers.
      if (!l.want) continue;
      Sources s(l.file ? std::string(c.fileLine) + "\n" : "");
      if (l.env) s.vars[c.variable] = c.envValue;
      if (l.option) s.options = *c.option;
      std::vector<std::string> problems;
      const Config config = s.build(&problems);
      EXPECT_EQ(valueNamed(config, c.name), l.want) << c.name << " from " << l.what;
      // problems[0] is safe to name here because the message is only evaluated when the check
      // fails, and then the list has an entry.
      EXPECT_TRUE(problems.empty()) << c.name << " from " << l.what << ": " << problems[0];
    }
  }
}

// A bad environment value: one line naming it and what is used instead,
// and that is used.
TEST(Config, ABadEnvironmentValueIsOneLineAndItsStandInIsUsed) {
  struct Case {
    const char *variable, *value, *problem, *name, *want;
  } cases[] = {
      {"SKYVEX_RESOLUTION", "1001",
       "SKYVEX_RESOLUTION=1001 is not native, 640x480 or WxH (16 to 8192 each); drawing at 640x480", "resolution",
       "-1x-1"},
      {"SKYVEX_THREADS", "65", "SKYVEX_THREADS=65 is not a thread count from 1 to 64; using the machine's", "threads",
       "3"},
      {"SKYVEX_THREADS", "+4", "SKYVEX_THREADS=+4 is not a thread count from 1 to 64; using the machine's", "threads",
       "3"},
      {"SKYVEX_LOOK", "bo\x1b[2Jrd",
       "SKYVEX_LOOK=\"bo?[2Jrd\" is not board or full; showing the picture in full colour", "look", "full"},
      {"SKYVEX_CPU", "mmx", "SKYVEX_CPU=mmx is not plain, sse2, avx2 or avx512; using avx2", "loops", "avx2"},
      {"SKYVEX_CPU", "avx512", "SKYVEX_CPU=avx512, but this processor has no AVX-512; using avx2", "loops", "avx2"},
      {"SKYVEX_WINDOWS", "3", "SKYVEX_WINDOWS=\"3\" is not one or two; opening one window", "windows", "one"},
  };
  for (const Case &c : cases) {
    // These values differ from the defaults, so the result tells which one stood in. A bad
    // SKYVEX_RESOLUTION gives the default -1x-1 and not the file's 800x600, while a bad
    // SKYVEX_WINDOWS leaves the file's "one" although the default is "two".
    Sources s("resolution = 800x600\nthreads = 3\nwindows = one\n");
    s.vars[c.variable] = c.value;
    std::vector<std::string> problems;
    const Config config = s.build(&problems);
    // Comparing the whole list also catches a second, unwanted message. In the SKYVEX_LOOK case
    // the escape byte of the value has to come out as a question mark.
    EXPECT_EQ(problems, std::vector<std::string>{c.problem}) << c.variable << "=" << c.value;
    EXPECT_EQ(valueNamed(config, c.name), c.want) << c.variable << "=" << c.value;
  }
  // Blanks alone are as good as not set.
  Sources blank("");
  // Only these two are blank, and the result of the build is dropped: what counts is that neither
  // variable is complained about.
  blank.vars["SKYVEX_THREADS"] = blank.vars["SKYVEX_LOOK"] = " \t";
  std::vector<std::string> problems;
  blank.build(&problems);
  EXPECT_TRUE(problems.empty()) << problems[0];
}

// Where the processor runs the AVX-512 span loop it is the best, and
// AVX2 is still there when asked for.
TEST(Config, TheAvx512LoopsAreTheBestWhereTheProcessorRunsThem) {
  Sources s("");
  s.avx512 = true;
  // One list serves all three builds without being cleared, and it is compared after the last,
  // when only the unknown name may have left a line.
  std::vector<std::string> problems;
  EXPECT_EQ(valueNamed(s.build(&problems), "loops"), "avx512");
  s.vars["SKYVEX_CPU"] = "avx2";
  EXPECT_EQ(valueNamed(s.build(&problems), "loops"), "avx2");
  // An unknown name falls back to the best loop the processor runs: avx512 here, but avx2 for the
  // same "mmx" in the test above, where AVX-512 is missing.
  s.vars["SKYVEX_CPU"] = "mmx";
  EXPECT_EQ(valueNamed(s.build(&problems), "loops"), "avx512");
  EXPECT_EQ(problems, std::vector<std::string>{"SKYVEX_CPU=mmx is not plain, sse2, avx2 or avx512; using avx512"});
}

// Every source wrong at once: each problem once, the file's first. The
// runner's options leave their variables unread.
TEST(Config, EveryProblemIsReportedOnce) {
  Sources s("threads = 3\ncolour = blue\n");
  s.vars["SKYVEX_RESOLUTION"] = "big";
  s.vars["SKYVEX_THREADS"] = "x";
  s.vars["SKYVEX_LOOK"] = "dim";
  s.vars["SKYVEX_CPU"] = "avx2";
  std::vector<std::string> problems;
  // Filled by hand because Sources::build always reports AVX2. Both processor flags keep their
  // initial values here, and the result has to be sse2.
  ConfigSources noAvx2;
  // This lookup refers to s.vars directly instead of copying it, so s has to outlive noAvx2; being
  // declared earlier, it does.
  noAvx2.getenv = [&s](const char *name) -> const char * {
    auto it = s.vars.find(name);
    return it == s.vars.end() ? nullptr : it->second.c_str();
  };
  const Config c = buildConfig(noAvx2, &problems);
  const std::string file = s.folder.path + "/skyvex/skyvex.conf";
  // The order is part of the check: the file, then resolution, look, loops and threads, whatever
  // order the variables were set in above.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          file + ":2: unknown name \"colour\", line ignored",
                          "SKYVEX_RESOLUTION=big is not native, 640x480 or WxH (16 to 8192 each); drawing at 640x480",
                          "SKYVEX_LOOK=\"dim\" is not board or full; showing the picture in full colour",
                          "SKYVEX_CPU=avx2, but this processor has no AVX2; using sse2",
                          "SKYVEX_THREADS=x is not a thread count from 1 to 64; using the machine's",
                      }));
  EXPECT_EQ(valueNamed(c, "loops"), "sse2");

  // The same list is used again, and the next comparison expects the messages of the second build
  // alone.
  problems.clear();
  // The bad SKYVEX_THREADS and SKYVEX_RESOLUTION are still set, yet their two messages must
  // disappear. The look and the loops have no option set, so theirs stay.
  noAvx2.options.threads = 2;
  noAvx2.options.width = 320;
  noAvx2.options.height = 240;
  const Config withOptions = buildConfig(noAvx2, &problems);
  EXPECT_EQ(problems, (std::vector<std::string>{
                          file + ":2: unknown name \"colour\", line ignored",
                          "SKYVEX_LOOK=\"dim\" is not board or full; showing the picture in full colour",
                          "SKYVEX_CPU=avx2, but this processor has no AVX2; using sse2",
                      }));
  // The option's 2 also wins over the valid 3 in the file.
  EXPECT_EQ(valueNamed(withOptions, "threads"), "2");
  EXPECT_EQ(valueNamed(withOptions, "resolution"), "320x240");
}

}  // namespace

// The windows' state file: in the state folder the environment names,
// none with remember_window = no.
TEST(Config, TheWindowStateFileUnlessRememberWindowIsNo) {
  Sources s("");
  s.vars["XDG_STATE_HOME"] = "/state";
  // HOME is set as well, so the expected path shows that XDG_STATE_HOME goes before it.
  s.vars["HOME"] = "/home/player";
  std::vector<std::string> problems;
  EXPECT_EQ(s.build(&problems).windowStateFile, "/state/skyvex/window");
  Sources off("remember_window = no\n");
  off.vars = s.vars;
  // The copied variables still point at the folder of s, which has no settings file. Without this
  // line remember_window = no would never be read and the path would not come out empty.
  off.vars["XDG_CONFIG_HOME"] = off.folder.path;
  EXPECT_EQ(off.build(&problems).windowStateFile, "");
  // Holds for both builds, as they share the list.
  EXPECT_TRUE(problems.empty()) << problems[0];
}
