// Linux entry: answers --help and --version, takes the demo options, then
// rebuilds the command line from the other arguments (words joined by
// single spaces) and hands it to WinMain, which never returns.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/3dmain.h"
#include "game/Things.h"
#include "game/demo.h"
#include "support/data_folders.h"

namespace {

const char kUsage[] =
    "usage: skyvex [--record FILE | --play FILE [--timedemo]] [/p | /c]\n"
    "\n"
    "Ships and tanks hunting each other over a fractal landscape. Two windows open:\n"
    "the console (\"Skyvex\", start-up messages and reports) and the display\n"
    "(\"Skyvex display\", the picture). Closing either ends the program.\n"
    "\n"
    "Press Caps Lock first: until you do, any other key ends the program.\n"
    "\n"
    "  Q, F2      quit                        N / B    next / previous object\n"
    "  Y          take over the one followed  V        chase / cockpit view\n"
    "  P          pause                       I, H     statistics, patch map (held)\n"
    "  O / U      hide / show the display     J        joystick on / off\n"
    "  F1         the keys over the picture   Alt+G    let the pointer go / take it\n"
    "  Alt+Enter  display fullscreen          Alt+S    save the picture as a PNG\n"
    "  Alt+M      sound muted / heard again       Alt+R    save a demo from start-up\n"
    "Flying or driving what you took over: A / Z forward / back, the arrows nose\n"
    "and heading, Home / End climb / sink, X / C sideways, Insert / Delete roll,\n"
    "Space / Enter (or the mouse buttons) a single / twin shot.\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/skyvex/skyvex.conf (~/.config/skyvex/skyvex.conf).\n"
    "Environment: DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER (the display to open),\n"
    "SKYVEX_RESOLUTION (640x480, native or WxH), SKYVEX_THREADS, SKYVEX_LOOK,\n"
    "SKYVEX_FONT, SKYVEX_WINDOWS (two, or one: the console beside the picture),\n"
    "XDG_PICTURES_DIR (screenshots), XDG_DATA_HOME (demos), XDG_DATA_DIRS (models).\n"
    "\n"
    "--record FILE   record the run into FILE, to be played again anywhere\n"
    "--play FILE     play a recording (keys: Q quits, P pauses, O, U, F1); it says\n"
    "                whether the world stayed the same as recorded (exit 0) or not (1)\n"
    "--timedemo      with --play: as fast as it draws, then the frames per second\n"
    "\n"
    "/p and /c end it at once with status 1; every other argument is ignored.\n"
    "More in the manual page: man 6 skyvex\n";

// A desktop program answers these without opening a window. The
// screen-saver switches keep their meaning wherever they stand, so with
// one of them on the line WinMain decides.
bool answeredAsked(int argc, char **argv) {
  for (int i = 1; i < argc; i++)
    if (strcasecmp(argv[i], "/p") == 0 || strcasecmp(argv[i], "/c") == 0) return false;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("skyvex " SKYVEX_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  if (answeredAsked(argc, argv)) return 0;
  // After the working directory and ../system/: the models beside the
  // program's own folder (build/skyvex started from anywhere finds the
  // source tree's), then where make install put them.
  const std::string beside = modelFolderBeside(programFolder());
  if (!beside.empty()) ModelFolders().push_back(beside);
  const char *xdgDataDirs = std::getenv("XDG_DATA_DIRS");
  for (const std::string &folder : installedModelFolders(SKYVEX_DATA_DIR, SKYVEX_DATA_BELOW, xdgDataDirs))
    ModelFolders().push_back(folder);
  DemoOptions &demo = DemoStartOptions();
  demo.paced = true;
  demo.keep = true;
  std::string line;
  for (int i = 1; i < argc; i++) {
    const bool file = std::strcmp(argv[i], "--record") == 0 || std::strcmp(argv[i], "--play") == 0;
    if (file && i + 1 >= argc) {
      std::fprintf(stderr, "skyvex: %s needs a file (see skyvex --help)\n", argv[i]);
      return 2;
    }
    if (file) {
      if (std::strcmp(argv[i], "--record") == 0)
        demo.record = argv[i + 1];
      else
        demo.play = argv[i + 1];
      i++;
      continue;
    }
    if (std::strcmp(argv[i], "--timedemo") == 0) {
      demo.timedemo = true;
      continue;
    }
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  if (demo.timedemo && demo.play.empty()) {
    std::fprintf(stderr, "skyvex: --timedemo needs --play FILE (see skyvex --help)\n");
    return 2;
  }
  if (!demo.record.empty() && !demo.play.empty()) {
    std::fprintf(stderr, "skyvex: --record and --play cannot go together (see skyvex --help)\n");
    return 2;
  }
  return WinMain(nullptr, nullptr, line.c_str(), SW_SHOWNORMAL);
}
