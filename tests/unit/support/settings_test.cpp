// The settings file: what each line gives, the problems reported with the
// file's name and line, where the file is looked for, files that are not
// settings files, how the device takes the values, and the manual page
// and README naming every setting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "game/3dmain.h"
#include "backend/headless.h"
#include "support/settings.h"
#include "../settings_support.h"

namespace {

TEST(Settings, DefaultsAreTheGamesOwn) {
  std::vector<std::string> problems;
  Settings s = parseSettings("", "f", &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.resolutionWidth, -1);
  EXPECT_EQ(s.threads, 0);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(s.vsync);
  EXPECT_EQ(s.mouseXScale, 10.0f);
  EXPECT_EQ(s.mouseYScale, 1.0f);
  EXPECT_FALSE(s.invertMouseY);
  EXPECT_TRUE(s.keyboardFire);
  EXPECT_TRUE(s.sound);
  EXPECT_EQ(s.volume, 100);
  EXPECT_FALSE(s.showFps);
  EXPECT_FALSE(s.showPause);
  EXPECT_TRUE(s.cameraMovesOn);
  EXPECT_FALSE(s.crosshair);
  EXPECT_TRUE(s.rememberWindow);
  EXPECT_FALSE(s.oneWindow);
}

// Every name with a value it takes, and what that gives.
TEST(Settings, EachNameTakesItsValue) {
  const std::string text =
      "# a comment line\n"
      "\n"
      "resolution = 800x600   # a comment after the value\n"
      "threads=3\n"
      "\tfullscreen =   YES\n"
      "vsync = off\r\n"
      "mouse_x_scale = -2.5\n"
      "mouse_y_scale = 10\n"
      "invert_mouse_y = true\n"
      "keyboard_fire = no\n"
      "sound = 0\n"
      "volume = 35\n"
      "Show_FPS = on\n"
      "show_pause = 1\n"
      "camera_moves_on = no\n"
      "crosshair = yes\n"
      "remember_window = off\n"
      "windows = One\n";
  std::vector<std::string> problems;
  Settings s = parseSettings(text, "f", &problems);
  EXPECT_TRUE(problems.empty()) << problems[0];
  EXPECT_EQ(s.resolutionWidth, 800);
  EXPECT_EQ(s.resolutionHeight, 600);
  EXPECT_EQ(s.threads, 3);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(s.vsync);
  EXPECT_EQ(s.mouseXScale, -2.5f);
  EXPECT_EQ(s.mouseYScale, 10.0f);
  EXPECT_TRUE(s.invertMouseY);
  EXPECT_FALSE(s.keyboardFire);
  EXPECT_FALSE(s.sound);
  EXPECT_EQ(s.volume, 35);
  EXPECT_TRUE(s.showFps);
  EXPECT_TRUE(s.showPause);
  EXPECT_FALSE(s.cameraMovesOn);
  EXPECT_TRUE(s.crosshair);
  EXPECT_FALSE(s.rememberWindow);
  EXPECT_TRUE(s.oneWindow);

  s = parseSettings("resolution = Native\nthreads = 2\nthreads = 5\n", "f", &problems);
  EXPECT_EQ(s.resolutionWidth, 0);
  EXPECT_EQ(s.resolutionHeight, 0);
  EXPECT_EQ(s.threads, 5) << "the later line wins";

  // The ends of each range, tabs inside a line, and a byte-order mark
  // before the first line (what some editors write) are taken. Each value
  // differs from the line before it, so a refused line shows.
  const struct {
    const char *text;
    bool (*holds)(const Settings &);
  } taken[] = {
      {"threads = 3\nthreads = 64\n", [](const Settings &t) { return t.threads == 64; }},
      {"threads = 3\nthreads = 1\n", [](const Settings &t) { return t.threads == 1; }},
      {"volume = 20\nvolume = 100\n", [](const Settings &t) { return t.volume == 100; }},
      {"volume = 20\nvolume = 0\n", [](const Settings &t) { return t.volume == 0; }},
      {"mouse_x_scale = -1000\n", [](const Settings &t) { return t.mouseXScale == -1000.0f; }},
      {"mouse_y_scale = 1000\n", [](const Settings &t) { return t.mouseYScale == 1000.0f; }},
      {"threads\t=\t4\n", [](const Settings &t) { return t.threads == 4; }},
      {"\xEF\xBB\xBFresolution = 800x600\n", [](const Settings &t) { return t.resolutionWidth == 800; }},
  };
  for (const auto &c : taken) {
    problems.clear();
    s = parseSettings(c.text, "f", &problems);
    EXPECT_TRUE(problems.empty()) << c.text << problems[0];
    EXPECT_TRUE(c.holds(s)) << c.text;
  }
}

// A line that cannot be used: one problem naming the file and its line,
// the line ignored (the value before it stays), and the lines after used.
TEST(Settings, BadLinesAreReportedAndIgnored) {
  struct Case {
    const char *line;
    const char *problem;  // after "conf:2: "
  } cases[] = {
      {"colour = red", "unknown name \"colour\", line ignored"},
      {"threads 4", "not \"name = value\", line ignored"},
      {"= 4", "not \"name = value\", line ignored"},
      {"threads =", "no value for threads (a whole number from 1 to 64), line ignored"},
      {"threads = 0", "bad value \"0\" for threads (a whole number from 1 to 64), line ignored"},
      {"threads = 65", "bad value \"65\" for threads (a whole number from 1 to 64), line ignored"},
      {"threads = -3", "bad value \"-3\" for threads (a whole number from 1 to 64), line ignored"},
      {"threads = 4x", "bad value \"4x\" for threads (a whole number from 1 to 64), line ignored"},
      {"threads = 99999999999", "bad value \"99999999999\" for threads (a whole number from 1 to 64), line ignored"},
      {"resolution = 15x600", "bad value \"15x600\" for resolution (native or WxH, 16 to 8192 each), line ignored"},
      {"resolution = 800", "bad value \"800\" for resolution (native or WxH, 16 to 8192 each), line ignored"},
      {"vsync = maybe", "bad value \"maybe\" for vsync (yes or no), line ignored"},
      {"mouse_y_scale = nan", "bad value \"nan\" for mouse_y_scale (a number from -1000 to 1000), line ignored"},
      {"mouse_y_scale = 1001", "bad value \"1001\" for mouse_y_scale (a number from -1000 to 1000), line ignored"},
      {"mouse_x_scale = -1001", "bad value \"-1001\" for mouse_x_scale (a number from -1000 to 1000), line ignored"},
      {"mouse_x_scale = 1,5", "bad value \"1,5\" for mouse_x_scale (a number from -1000 to 1000), line ignored"},
      {"volume = 101", "bad value \"101\" for volume (a whole number from 0 to 100), line ignored"},
      {"windows = 1", "bad value \"1\" for windows (one or two), line ignored"},
      {"threads = 4\x01", "control characters, not text, line ignored"},
      {"k\xc3\xa4se = 1", "unknown name \"k??se\", line ignored"},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa = 1",
       "unknown name \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\", line ignored"},
      {"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb = 1", "unknown name \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\", line ignored"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> problems;
    Settings s = parseSettings(std::string("threads = 7\n") + c.line + "\nvolume = 20\n", "conf", &problems);
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems[0], std::string("conf:2: ") + c.problem);
    EXPECT_EQ(s.threads, 7) << c.line;
    EXPECT_EQ(s.volume, 20) << c.line;
    EXPECT_EQ(s.mouseYScale, 1.0f) << c.line;
    EXPECT_EQ(s.resolutionWidth, -1) << c.line;
  }
}

TEST(Settings, WhereTheFileIs) {
  struct Case {
    const char *what;
    const char *config, *home, *want;
  } cases[] = {
      {"XDG_CONFIG_HOME", "/c", "/h", "/c/skyvex/skyvex.conf"},
      {"~/.config without XDG_CONFIG_HOME", "", "/h", "/h/.config/skyvex/skyvex.conf"},
      {"a relative XDG_CONFIG_HOME is ignored", "rel/cfg", "/h", "/h/.config/skyvex/skyvex.conf"},
      {"no file without an absolute HOME", "", "h", ""},
      {"nor without any", "", "", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(settingsPath(c.config, c.home), c.want) << c.what;
  EXPECT_EQ(settingsPath(nullptr, nullptr), "") << "neither set";
}

TEST(Settings, LoadedFromTheFileWithProblemsNamingIt) {
  LoadedFile f("# mine\nmouse_y_scale = 3\nvolume = 50\nsoudn = off\nshow_fps = yes\n");
  ASSERT_EQ(f.problems.size(), 1u);
  EXPECT_EQ(f.problems[0], f.path + ":4: unknown name \"soudn\", line ignored");
  EXPECT_EQ(f.settings.mouseYScale, 3.0f);
  EXPECT_EQ(f.settings.volume, 50);
  EXPECT_TRUE(f.settings.showFps);
}

// A missing file is no problem; files that are no settings file are not
// read, with one line saying why. A FIFO in the file's place must not
// make the start wait for a writer.
TEST(Settings, FilesThatAreNoSettingsFile) {
  ScratchFolder folder;
  const std::string dir = folder.path + "/skyvex", path = dir + "/skyvex.conf";
  Settings settings;
  auto loadSettings = [&] {
    std::vector<std::string> problems;
    settings = ::loadSettings(path, &problems);
    return problems;
  };
  EXPECT_TRUE(loadSettings().empty()) << "no skyvex folder";
  std::ofstream(dir) << "volume = 5\n";
  std::vector<std::string> problems = loadSettings();
  ASSERT_EQ(problems.size(), 1u) << "a file where the skyvex folder should be";
  EXPECT_EQ(problems[0], path + ": Not a directory, no settings read");
  unlink(dir.c_str());
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(loadSettings().empty()) << "no file";

  mkdir(path.c_str(), 0755);
  problems = loadSettings();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], path + ": a folder, not a file, no settings read");
  rmdir(path.c_str());

  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  // A read that waits for a writer would never end: given up after a few
  // seconds, the test fails at once instead of hanging.
  std::packaged_task<std::vector<std::string>()> task(loadSettings);
  std::future<std::vector<std::string>> read = task.get_future();
  std::thread(std::move(task)).detach();
  if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "reading a FIFO waits for a writer";
    std::_Exit(1);
  }
  problems = read.get();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], path + ": not a regular file, no settings read");
  unlink(path.c_str());

  {
    std::ofstream out(path);
    out << "volume = 5\n";
    for (int i = 0; i < 7000; i++) out << "# padding line\n";
  }
  problems = loadSettings();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], path + ": larger than 64 KiB, not a settings file, no settings read");
  EXPECT_EQ(settings.volume, 100);

  {  // exactly 64 KiB is still read
    std::string text = "volume = 5\n";
    while (text.size() < 64 * 1024 - 1) text += "#";
    std::ofstream(path, std::ios::trunc) << text << "\n";
  }
  problems = loadSettings();
  EXPECT_TRUE(problems.empty()) << problems[0];
  EXPECT_EQ(settings.volume, 5);

  // A file whose size reads 0 but that holds far more (a /proc file of
  // megabytes, where the system has it) is measured as it is read.
  unlink(path.c_str());
  if (std::ifstream("/proc/kallsyms").good() && symlink("/proc/kallsyms", path.c_str()) == 0) {
    problems = loadSettings();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], path + ": larger than 64 KiB, not a settings file, no settings read");
    unlink(path.c_str());
  }

  if (geteuid() != 0) {  // root reads any file
    std::ofstream(path, std::ios::trunc) << "volume = 5\n";
    chmod(path.c_str(), 0);
    problems = loadSettings();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], path + ": Permission denied, no settings read");
  }
  EXPECT_EQ(settings.volume, 100);
}

// The device is handed the picture size, the thread count, full screen
// and vsync of the configuration built from the file, the environment
// winning over it.
struct DeviceSettingsTest : ::testing::Test {
  void SetUp() override {
    VoodooRunning = 0;
    screenRes = GR_RESOLUTION_640x480;
  }
  void TearDown() override {
    grGlideShutdown();
    grSetThreads(0);
    grSetResolution(-1, -1);
    VoodooRunning = 0;
  }
  void open() {
    InitGlide();
    ASSERT_EQ(VoodooRunning, 1);
    grBufferSwap(1);
  }
};

TEST_F(DeviceSettingsTest, FromTheFile) {
  Environment env;
  env.set("SKYVEX_RESOLUTION", "");
  env.set("SKYVEX_THREADS", "");
  ConfiguredFile f("resolution = 320x200\nthreads = 3\nfullscreen = yes\nvsync = no\n");
  open();
  int w = 0, h = 0;
  grPicture(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(grThreads(), 3);
  EXPECT_TRUE(headless::displayFullscreen());
  EXPECT_FALSE(headless::lastPresentVsync());
}

TEST_F(DeviceSettingsTest, TheEnvironmentWins) {
  Environment env;
  env.set("SKYVEX_RESOLUTION", "400x300");
  env.set("SKYVEX_THREADS", "2");
  ConfiguredFile f("resolution = 320x200\nthreads = 3\n");
  open();
  int w = 0, h = 0;
  grPicture(&w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  EXPECT_EQ(grThreads(), 2);
  EXPECT_FALSE(headless::displayFullscreen());
  EXPECT_TRUE(headless::lastPresentVsync());
}

// A new setting cannot be left out of the documents: the manual page and
// the README name every one.
TEST(Settings, EveryNameIsDocumented) {
  auto read = [](const std::string &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string man = read(SKYVEX_SOURCE_DIR "/data/skyvex.6.in");
  const std::string readme = read(SKYVEX_SOURCE_DIR "/README.md");
  const size_t from = man.find(".SH SETTINGS\n"), to = man.find("\n.SH ", from + 1);
  ASSERT_NE(from, std::string::npos) << "the manual page's SETTINGS section";
  const std::string section = man.substr(from, to - from);
  ASSERT_FALSE(readme.empty());
  for (const std::string &name : settingNames()) {
    EXPECT_NE(section.find("\n.B " + name + "\n"), std::string::npos) << name << " in the manual page";
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name << " in the README";
  }
}

}  // namespace
