// A settings file for a test, in a configuration folder of its own; the
// configuration built from it handed to the program; the scratch folder
// and environment helpers come with it.
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/3dmain.h"
#include "raster/raster.h"
#include "scratch_support.h"
#include "support/config.h"
#include "support/settings.h"

namespace {

// A settings file in a configuration folder of its own, which
// XDG_CONFIG_HOME names while it lives, loaded.
struct LoadedFile {
  ScratchFolder folder;
  Environment env;
  std::vector<std::string> problems;
  std::string path;
  Settings settings;
  explicit LoadedFile(const std::string &text) {
    env.set("XDG_CONFIG_HOME", folder.path);
    mkdir((folder.path + "/skyvex").c_str(), 0755);
    path = folder.path + "/skyvex/skyvex.conf";
    std::ofstream(path) << text;
    settings = loadSettings(path, &problems);
  }
};

// The configuration as the program builds it (this process's environment,
// no runner options).
inline Config ProgramConfig(std::vector<std::string> *problems) {
  ConfigSources from;
  from.avx2 = rasterRuns(RasterLoops::avx2);
  from.avx512 = rasterRuns(RasterLoops::avx512);
  return buildConfig(from, problems);
}

// The program handed the configuration built with a settings file; at the
// end, the one built without any.
struct ConfiguredFile {
  LoadedFile file;
  std::vector<std::string> problems;
  explicit ConfiguredFile(const std::string &text) : file(text) { UseConfig(ProgramConfig(&problems)); }
  ~ConfiguredFile() {
    file.env.set("XDG_CONFIG_HOME", file.folder.path + "/none");
    std::vector<std::string> none;
    UseConfig(ProgramConfig(&none));
  }
};

}  // namespace
