// A settings file for a test, loaded from a configuration folder of its
// own; the scratch folder and environment helpers come with it.
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "scratch_support.h"
#include "support/settings.h"

namespace {

// A settings file in a configuration folder of its own, loaded; the
// defaults come back at the end.
struct LoadedFile {
  ScratchFolder folder;
  Environment env;
  std::vector<std::string> problems;
  std::string path;
  explicit LoadedFile(const std::string &text) {
    env.set("XDG_CONFIG_HOME", folder.path);
    mkdir((folder.path + "/skyvex").c_str(), 0755);
    path = folder.path + "/skyvex/skyvex.conf";
    std::ofstream(path) << text;
    problems = loadSettings();
  }
  ~LoadedFile() {
    env.set("XDG_CONFIG_HOME", folder.path + "/none");
    loadSettings();
  }
};

}  // namespace
