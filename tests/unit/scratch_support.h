// What a test case changes outside itself, put back at its end: a scratch
// folder (removed) and environment variables (restored).
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A fresh folder below the system's temporary folder, its name starting
// with `prefix`; removed with everything in it at the end.
struct ScratchFolder {
  std::string path;
  explicit ScratchFolder(const std::string &prefix = "skyvex-test") {
    path = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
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

}  // namespace
