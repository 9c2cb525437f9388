/*
 * Finds the folder for screenshots and saves a picture there under a name no other file has.
 * takeScreenshot asks screenshotFolder for the folder, passes it to saveScreenshot with the
 * current time, and turns the outcome into one line of text. saveScreenshot reserves the name with
 * an empty file first and then lets writePng replace that file.
 */
#include "support/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/png_write.h"

namespace {

std::string text(const char *value) { return value ? value : ""; }

// XDG_PICTURES_DIR from user-dirs.dirs, where the desktop keeps it:
// XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path in quotes.
std::string picturesFromUserDirs(const std::string &home) {
  std::string config = text(std::getenv("XDG_CONFIG_HOME"));
  // A relative path counts as unset, here as for XDG_PICTURES_DIR below.
  if (config.empty() || config[0] != '/') {
    if (home.empty()) return "";
    config = home + "/.config";
  }
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    // The key must begin the line, so a line commented out with # is passed over.
    if (line.compare(0, key.size(), key) != 0) continue;
    size_t end = line.find('"', key.size());
    if (end == std::string::npos) return "";
    std::string value = line.substr(key.size(), end - key.size());
    // With home "/home/u", "$HOME/Pictures" becomes "/home/u" + "/Pictures".
    if (value.compare(0, 5, "$HOME") == 0) return home.empty() ? "" : home + value.substr(5);
    return !value.empty() && value[0] == '/' ? value : "";
  }
  return "";
}

// Every missing folder along the path, as mkdir -p makes them.
bool makeFolders(const std::string &path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // create_directories returns false for a folder that was already there, so the folder itself is
  // checked instead.
  return std::filesystem::is_directory(path, error);
}

}  // namespace

std::string screenshotFolder() {
  std::string home = text(std::getenv("HOME"));
  std::string pictures = text(std::getenv("XDG_PICTURES_DIR"));
  if (pictures.empty() || pictures[0] != '/') pictures = picturesFromUserDirs(home);
  if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
  if (pictures.empty()) return "";
  std::string folder = pictures + "/Skyvex";
  return makeFolders(folder) ? folder : "";
}

bool saveScreenshot(const std::string &dir, std::time_t when, const uint32_t *pixels, int width,
                    int height, std::string *result) {
  char stamp[32];
  std::tm local;
  localtime_r(&when, &local);
  std::strftime(stamp, sizeof stamp, "skyvex-%Y%m%d-%H%M%S", &local);
  std::string base = (dir.empty() ? std::string() : dir + "/") + stamp;
  // Claim the name first with an exclusive create, so that no other file,
  // nor a second screenshot in the same second, is ever replaced.
  for (int n = 1; n < 1000; n++) {
    // The first try has no number, the second ends in "-2.png", and the last in "-999.png".
    std::string path = base + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    // Only a taken name is worth another try; any other error, such as a missing folder, would
    // meet each further name too.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      *result = std::strerror(errno);
      return false;
    }
    // The descriptor only served to claim the name: writePng writes its own ".part" file and
    // renames it over this empty one.
    close(fd);
    if (!writePng(path, pixels, width, height)) {
      *result = std::string("cannot write ") + path;
      // writePng removes its ".part" file itself, but the empty file that claimed the name would
      // stay behind.
      std::remove(path.c_str());
      return false;
    }
    *result = path;
    return true;
  }
  *result = "a thousand screenshots already carry this second's name";
  return false;
}

std::string takeScreenshot(const uint32_t *pixels, int width, int height) {
  std::string dir = screenshotFolder(), result;
  const std::string line =
      saveScreenshot(dir, std::time(nullptr), pixels, width, height, &result)
          ? "screenshot saved to " + result
          : "cannot save the screenshot in " + (dir.empty() ? std::string("the working directory") : dir) +
                ": " + result;
  return line;
}
