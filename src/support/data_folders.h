// Where the program finds its data: beside the program itself (a build
// folder inside the source tree), the folders `make install` fills, and
// those the desktop names in XDG_DATA_DIRS.
#pragma once
#include <string>
#include <vector>

// The folder of the running program, ending in '/'; empty when the system
// cannot tell.
std::string programFolder();

// The model folder beside the program's folder: `system/` in the parent of
// programFolder (a program built into build/ finds the source tree's
// models). Empty when programFolder is.
std::string modelFolderBeside(const std::string &programFolder);

// The model folders after the loader's own two: dataDir (this build's
// installed model folder), then belowEach (the same folder's path below
// the data root, skyvex/system or games/skyvex/system) below each absolute
// entry of xdgDataDirs (null or empty: the desktop's default
// /usr/local/share and /usr/share). Each ends in '/'; a folder already
// listed is not repeated.
std::vector<std::string> installedModelFolders(const std::string &dataDir, const std::string &belowEach,
                                               const char *xdgDataDirs);
