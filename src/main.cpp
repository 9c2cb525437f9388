// Linux entry: rebuilds the command line from the arguments (words joined
// by single spaces) and hands it to WinMain, which never returns.
#include <cstdlib>
#include <string>

#include "3dmain.h"
#include "Things.h"
#include "data_folders.h"

int main(int argc, char **argv) {
  // After the working directory and ../system/: the models beside the
  // program's own folder (build/skyvex started from anywhere finds the
  // source tree's), then where make install put them.
  const std::string beside = modelFolderBeside(programFolder());
  if (!beside.empty()) ModelFolders().push_back(beside);
  for (const std::string &folder : installedModelFolders(SKYVEX_DATA_DIR, std::getenv("XDG_DATA_DIRS")))
    ModelFolders().push_back(folder);
  std::string line;
  for (int i = 1; i < argc; i++) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return WinMain(nullptr, nullptr, line.c_str(), SW_SHOWNORMAL);
}
