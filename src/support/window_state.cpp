/*
 * Turns a WindowState into a few lines of text and back, and keeps that text in a file. Saving
 * makes the folders, then writes what windowStateText gives; loading reads a bounded amount and
 * hands it to parseWindowState, which takes the text whole or not at all. fitRemembered is a
 * separate step that fits a loaded rectangle to the present screen, since the parser checks only
 * broad limits.
 */
#include "support/window_state.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/stat.h>

#include "support/regular_file.h"

namespace {

// The file's first line: which program wrote it, and in what form.
const char kFirstLine[] = "skyvex window 1";
// A file larger than this is none of ours.
const long long kMostBytes = 4096;
// Sizes and places as the window system takes them.
const int kLargestSide = 32767, kFurthest = 32767;

// Fills *r only when all four numbers can be read and pass the limits; a side of 0 is refused, one
// of 32767 accepted.
bool readRect(std::istringstream &in, PlaceRect *r) {
  PlaceRect v;
  if (!(in >> v.x >> v.y >> v.w >> v.h)) return false;
  if (v.w < 1 || v.h < 1 || v.w > kLargestSide || v.h > kLargestSide) return false;
  if (std::abs(v.x) > kFurthest || std::abs(v.y) > kFurthest) return false;
  *r = v;
  return true;
}

// Makes every folder above path's file that is missing.
bool makeFolders(const std::string &path, std::string *problem) {
  // Starts at 1 to pass over an absolute path's leading slash, and leaves out the last part, the
  // file itself: /a/b/window makes /a, then /a/b.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    // A folder already there is the usual case. EEXIST also comes when a plain file has that name;
    // a later step then fails and reports it.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      *problem = "cannot make " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

std::string windowStatePath(const char *stateHome, const char *home) {
  if (stateHome && stateHome[0] == '/') return std::string(stateHome) + "/skyvex/window";
  if (home && home[0] == '/') return std::string(home) + "/.local/state/skyvex/window";
  return "";
}

// parseWindowState must accept whatever is written here, so a change to a name or to the order of
// the numbers belongs in both.
std::string windowStateText(const WindowState &s) {
  std::ostringstream out;
  out << kFirstLine << '\n';
  const auto rect = [&out](const char *name, const PlaceRect &r) {
    out << name << ' ' << r.x << ' ' << r.y << ' ' << r.w << ' ' << r.h << '\n';
  };
  if (s.hasConsole) rect("console", s.console);
  if (s.hasDisplay) rect("display", s.display);
  if (s.hasWindow) rect("window", s.window);
  out << "fullscreen " << (s.fullscreen ? "yes" : "no") << '\n';
  return out.str();
}

bool parseWindowState(const std::string &text, WindowState *s) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kFirstLine) return false;
  // Collected apart from *s, so a bad line further down leaves the caller's state untouched. The
  // lines after the first may come in any order, and a window without a line keeps its has flag
  // false.
  WindowState read;
  bool fullscreenRead = false;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string name, rest;
    if (!(in >> name)) continue;  // a blank line
    // The has flag also catches repeats: a second console line fails this test, matches no other
    // name and reaches the last branch.
    if (name == "console" && !read.hasConsole) {
      read.hasConsole = readRect(in, &read.console);
      if (!read.hasConsole) return false;
    } else if (name == "display" && !read.hasDisplay) {
      read.hasDisplay = readRect(in, &read.display);
      if (!read.hasDisplay) return false;
    } else if (name == "window" && !read.hasWindow) {
      read.hasWindow = readRect(in, &read.window);
      if (!read.hasWindow) return false;
    } else if (name == "fullscreen" && !fullscreenRead) {
      std::string value;
      in >> value;
      if (value != "yes" && value != "no") return false;
      read.fullscreen = value == "yes";
      fullscreenRead = true;
    } else {
      return false;  // an unknown line, or one given twice
    }
    if (in >> rest) return false;  // more on the line than it takes
  }
  *s = read;
  return true;
}

bool loadWindowState(const std::string &path, WindowState *s, std::string *problem) {
  problem->clear();
  if (path.empty()) return false;
  long long size = 0;
  FileProblem why;
  FILE *f = OpenRegularFile(path.c_str(), &size, &why);
  if (!f) {
    // No file is normal before the first save, so that case stays silent.
    if (why.error != ENOENT) *problem = path + ": " + why.reason + "; the windows open at their usual places";
    return false;
  }
  std::string text;
  // At most 5120 bytes are gathered, however large the file: the loop stops once the text is past
  // 4096, and that length decides the refusal below.
  char buf[1024];
  size_t n;
  while (static_cast<long long>(text.size()) <= kMostBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  if (static_cast<long long>(text.size()) > kMostBytes || !parseWindowState(text, s)) {
    *problem = path + " is not a window state this program wrote, or is damaged; "
                      "the windows open at their usual places";
    return false;
  }
  return true;
}

bool saveWindowState(const std::string &path, const WindowState &s, std::string *problem) {
  problem->clear();
  // An empty path gives false with *problem empty, as in loadWindowState. The folders come first
  // because creating the file needs them.
  if (path.empty() || !makeFolders(path, problem)) return false;
  FileProblem why;
  FILE *f = CreateRegularFile(path.c_str(), &why);
  if (!f) {
    *problem = "cannot write " + path + ": " + why.reason;
    return false;
  }
  const std::string text = windowStateText(s);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose is tested first so that it runs even after a short write. It also flushes the buffer,
  // so a full disk may show only here.
  if (std::fclose(f) != 0 || !written) {
    *problem = "cannot write " + path;
    return false;
  }
  return true;
}

PlaceRect fitRemembered(PlaceRect r, PlaceRect screen) {
  if (r.x >= screen.x && r.y >= screen.y && r.x + r.w <= screen.x + screen.w && r.y + r.h <= screen.y + screen.h)
    return r;
  // As placeWindows leaves room for the window manager's frame: the gap at
  // the sides and below, the title bar's room above.
  r.w = std::max(1, std::min(r.w, screen.w - 2 * kPlaceGap));
  r.h = std::max(1, std::min(r.h, screen.h - kPlaceTop - kPlaceGap));
  // The outer max comes last, so the left edge wins when both cannot be kept. On a 1920 x 1080
  // screen at 0, 0, a window 800 x 600 at 2500, 100 moves to x = 1920 - 16 - 800 = 1104 and keeps
  // y = 100.
  r.x = std::max(screen.x, std::min(r.x, screen.x + screen.w - kPlaceGap - r.w));
  // kPlaceTop is taken off too because y is the top of the frame while h leaves out the title bar.
  r.y = std::max(screen.y, std::min(r.y, screen.y + screen.h - kPlaceGap - kPlaceTop - r.h));
  return r;
}
