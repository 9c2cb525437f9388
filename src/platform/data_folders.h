// Where the installed program finds its data: the folders `make install`
// fills, and those the desktop names in XDG_DATA_DIRS.
#pragma once
#include <string>
#include <vector>

// The model folders after the loader's own two: dataDir (this build's
// installed data folder), then skyvex/system/ below each absolute entry of
// xdgDataDirs (null or empty: the desktop's default /usr/local/share and
// /usr/share). Each ends in '/'; a folder already listed is not repeated.
std::vector<std::string> installedModelFolders(const std::string &dataDir, const char *xdgDataDirs);
