/*
 * Builds folder paths as text; apart from one readlink call it asks nothing of the system, so a
 * folder it returns need not exist. The search list passes its entries through withSlash, which
 * brings different spellings to one form, so that duplicates can be dropped by comparing strings.
 */
#include "support/data_folders.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <sstream>

static std::string withSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/";
}

std::string programFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating null, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string program(path, size_t(n));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? "" : program.substr(0, slash + 1);
}

std::string modelFolderBeside(const std::string &programFolder) {
  // Trailing slashes go first, or the last slash found would be the folder's own end: /src/build/
  // becomes /src/build, which gives /src/system/.
  std::string folder = programFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const size_t slash = folder.rfind('/');
  if (folder.empty() || slash == std::string::npos) return "";
  return folder.substr(0, slash + 1) + "system/";
}

std::vector<std::string> installedModelFolders(const std::string &dataDir, const std::string &belowEach,
                                               const char *xdgDataDirs) {
  std::vector<std::string> folders;
  auto add = [&folders](const std::string &folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  };
  if (!dataDir.empty()) add(withSlash(dataDir));
  std::string dirs = xdgDataDirs && *xdgDataDirs ? xdgDataDirs : "/usr/local/share/:/usr/share/";
  std::istringstream list(dirs);
  std::string entry;
  while (std::getline(list, entry, ':'))
    if (!entry.empty() && entry[0] == '/') add(withSlash(withSlash(entry) + belowEach));
  return folders;
}
