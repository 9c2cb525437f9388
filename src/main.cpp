// Linux entry: rebuilds the command line from the arguments (words joined
// by single spaces) and hands it to WinMain, which never returns.
#include <string>

#include "3dmain.h"

int main(int argc, char **argv) {
  std::string line;
  for (int i = 1; i < argc; i++) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return WinMain(nullptr, nullptr, line.c_str(), SW_SHOWNORMAL);
}
