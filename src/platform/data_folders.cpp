/*
 * Builds the list in order, bringing folder names to one spelling first so that the duplicate
 * check can compare plain strings.
 */
#include "data_folders.h"

#include <algorithm>
#include <sstream>

// Strips before adding, so "/usr/share" and "/usr/share///" both give "/usr/share/".
static std::string withSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/";
}

std::vector<std::string> installedModelFolders(const std::string &dataDir, const char *xdgDataDirs) {
  std::vector<std::string> folders;
  auto add = [&folders](const std::string &folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  };
  // An empty name would come out of withSlash as "/", the root folder.
  if (!dataDir.empty()) add(withSlash(dataDir));
  std::string dirs = xdgDataDirs && *xdgDataDirs ? xdgDataDirs : "/usr/local/share/:/usr/share/";
  std::istringstream list(dirs);
  std::string entry;
  while (std::getline(list, entry, ':'))
    if (!entry.empty() && entry[0] == '/') add(withSlash(entry) + "skyvex/system/");
  return folders;
}
