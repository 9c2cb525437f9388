// A settings file for a test: scratch folders, environment variables put
// back afterwards, and a file loaded from a configuration folder of its own.
#pragma once
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings.h"

namespace {

struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    path = (std::filesystem::temp_directory_path() / "skyvex-settings-XXXXXX").string();
    if (!mkdtemp(path.data())) ADD_FAILURE() << "no scratch folder";
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// Sets variables for one case (an empty value unsets) and puts the old
// ones back afterwards.
struct Environment {
  std::map<std::string, std::string> saved;
  std::vector<std::string> unset;
  void set(const std::string &name, const std::string &value) {
    if (!saved.count(name) && std::find(unset.begin(), unset.end(), name) == unset.end()) {
      const char *old = std::getenv(name.c_str());
      if (old) saved[name] = old;
      else unset.push_back(name);
    }
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  ~Environment() {
    for (auto &kv : saved) setenv(kv.first.c_str(), kv.second.c_str(), 1);
    for (auto &name : unset) unsetenv(name.c_str());
  }
};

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
