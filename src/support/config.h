// The program's configuration, settled once at start-up: each value from
// the runner's options, else the environment, else the settings file,
// else the game's default. Every problem found on the way is one line;
// the rest of the program is handed the values and looks up nothing.
#pragma once
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/settings.h"

// What the runner's options ask for (the program itself has none).
struct ConfigOptions {
  int threads = 0;              // --threads, 1 to kMaxThreads; 0: not given
  int width = -1, height = -1;  // --resolution; -1 x -1: not given
};

// The pixel loops that draw (SKYVEX_CPU); every choice draws the same picture.
enum class ConfigLoops { plain, sse2, avx2, avx512 };

struct Config {
  // The settings file's values, with the picture size and the thread
  // count of the environment and the options over them.
  Settings settings;
  bool boardLook = false;  // SKYVEX_LOOK=board: the picture as the board's 16-bit colour showed it
  ConfigLoops loops = ConfigLoops::sse2;
  // The file the windows' places are kept in between runs
  // (windowStatePath); empty with remember_window = no, or with no home.
  std::string windowStateFile;
};

// Where the values come from besides the options.
struct ConfigSources {
  ConfigOptions options;
  // The environment: the value of a variable, or null when it is not set.
  std::function<const char *(const char *name)> getenv = [](const char *name) { return std::getenv(name); };
  // The processor runs the AVX2 loops: they are the best, and SKYVEX_CPU
  // may ask for them.
  bool avx2 = false;
  // It runs the AVX-512 span loop: then that is the best (measured faster
  // than AVX2's), and SKYVEX_CPU may ask for it.
  bool avx512 = false;
};

// The configuration. Adds one line to *problems for each problem (the
// settings file's first, each naming the file and the line, then the
// environment's, each naming the variable and what is used instead).
// Blanks around an environment variable's value are ignored, as around a
// value in the file; SKYVEX_RESOLUTION, SKYVEX_THREADS and SKYVEX_WINDOWS
// take what the file's resolution, threads and windows take.
Config buildConfig(const ConfigSources &from, std::vector<std::string> *problems);
