// Screenshot files: the folder chosen from the environment, the name from
// the time, never replacing a file, and a clear failure.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/png_write.h"
#include "../scratch_support.h"
#include "support/screenshot.h"

namespace {

// Runs screenshotFolder and saveScreenshot against real folders, with the environment variables
// they depend on set by the tests. The first test covers the choice of folder, from
// XDG_PICTURES_DIR through user-dirs.dirs to the home folder, where an empty result stands for the
// working directory. The others pass a fixed time, and set the time zone where the file's name
// matters, then look at what is on disk after saves that work and saves that fail.
bool isFolder(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string contents(const std::string &path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Screenshot, FolderFromTheEnvironment) {
  ScratchFolder root;
  const std::string r = root.path;
  mkdir((r + "/cfg-home").c_str(), 0755);
  mkdir((r + "/cfg-abs").c_str(), 0755);
  // $HOME goes into the file as plain text; screenshotFolder has to put the value of HOME in its
  // place.
  std::ofstream(r + "/cfg-home/user-dirs.dirs")
      << "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  std::ofstream(r + "/cfg-abs/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << r << "/shots\"\n";
  // A plain file where a folder is needed: no Skyvex folder can be made beneath it, whatever the
  // user's rights.
  std::ofstream(r + "/a-file") << "x";
  struct Case {
    const char *what;
    std::string pictures, config, home, want;
  } cases[] = {
      {"XDG_PICTURES_DIR, its parents made", r + "/p/q", "", r + "/home", r + "/p/q/Skyvex"},
      {"user-dirs.dirs with $HOME", "", r + "/cfg-home", r + "/home", r + "/home/Bilder/Skyvex"},
      {"user-dirs.dirs with an absolute path", "", r + "/cfg-abs", r + "/home", r + "/shots/Skyvex"},
      {"the variable before user-dirs.dirs", r + "/p", r + "/cfg-home", r + "/home", r + "/p/Skyvex"},
      {"a relative XDG_PICTURES_DIR is ignored", "rel", r + "/none", r + "/home", r + "/home/Pictures/Skyvex"},
      {"~/Pictures", "", r + "/none", r + "/home", r + "/home/Pictures/Skyvex"},
      {"no HOME: the working directory", "", r + "/none", "", ""},
      {"a file in the way: the working directory", r + "/a-file", "", r + "/home", ""},
  };
  for (const Case &c : cases) {
    Environment env;
    env.set("XDG_PICTURES_DIR", c.pictures);
    env.set("XDG_CONFIG_HOME", c.config);
    env.set("HOME", c.home);
    std::string got = screenshotFolder();
    EXPECT_EQ(got, c.want) << c.what;
    if (!c.want.empty()) {
      EXPECT_TRUE(isFolder(c.want)) << c.what;
    }
  }

  // A relative XDG_CONFIG_HOME is no folder of the desktop's, even where
  // it would name one from the working directory: ~/.config is read.
  mkdir((r + "/cfg-rel").c_str(), 0755);
  // The path inside is absolute and usable, so if the relative cfg-rel were followed the result
  // would be relshots/Skyvex instead of home/Pictures/Skyvex.
  std::ofstream(r + "/cfg-rel/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << r << "/relshots\"\n";
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(r);
  {
    Environment env;
    env.set("XDG_PICTURES_DIR", "");
    env.set("XDG_CONFIG_HOME", "cfg-rel");
    env.set("HOME", r + "/home");
    EXPECT_EQ(screenshotFolder(), r + "/home/Pictures/Skyvex");
  }
  // The working directory belongs to the whole process, so later tests would otherwise start in
  // this scratch folder.
  std::filesystem::current_path(cwd);
}

TEST(Screenshot, NamedByTimeNeverReplacingAFile) {
  ScratchFolder root;
  Environment env;  // TZ goes back at the end; the next localtime_r reads it again
  env.set("TZ", "UTC");
  tzset();
  // Six different values, so swapped pixels, rows or colour channels would show when the file is
  // read back.
  const uint32_t picture[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0x202040, 0xFFFFFF};
  const std::time_t when = 86400 + 3600 * 13 + 60 * 4 + 5;  // 2 Jan 1970, 13:04:05
  const std::string first = root.path + "/skyvex-19700102-130405.png";
  // Takes the plain name, so the two saves for the same second must go on to -2 and -3.
  std::ofstream(first) << "someone else's file";

  std::string a, b;
  ASSERT_TRUE(saveScreenshot(root.path, when, picture, 3, 2, &a)) << a;
  // The last argument receives the path on success and the reason on failure, which is why it is
  // printed here.
  ASSERT_TRUE(saveScreenshot(root.path, when, picture, 3, 2, &b)) << b;
  EXPECT_EQ(a, root.path + "/skyvex-19700102-130405-2.png");
  EXPECT_EQ(b, root.path + "/skyvex-19700102-130405-3.png");
  EXPECT_EQ(contents(first), "someone else's file");

  std::vector<uint32_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(readPng(b, back, &w, &h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back, std::vector<uint32_t>(picture, picture + 6));
}

TEST(Screenshot, UnwritableFolderSaysWhy) {
  ScratchFolder root;
  const uint32_t pixel = 0;
  std::string result;
  EXPECT_FALSE(saveScreenshot(root.path + "/missing", 0, &pixel, 1, 1, &result));
  EXPECT_EQ(result, "No such file or directory");
  EXPECT_FALSE(isFolder(root.path + "/missing"));

  // A picture that cannot be written leaves nothing behind, not even the
  // name it claimed first (a folder stands where it is written to).
  Environment env;
  // UTC makes time 0 midnight on 1 January 1970; in another zone the name could differ and the
  // folder made below would block nothing.
  env.set("TZ", "UTC");
  tzset();
  const std::string claimed = root.path + "/skyvex-19700101-000000.png";
  // A folder cannot be opened for writing even by root, so the write fails where a permission bit
  // might not stop it.
  mkdir((claimed + ".part").c_str(), 0755);
  EXPECT_FALSE(saveScreenshot(root.path, 0, &pixel, 1, 1, &result));
  EXPECT_EQ(result, "cannot write " + claimed);
  EXPECT_FALSE(std::filesystem::exists(claimed));
}

}  // namespace
