// The console's lines as the game wrote them, the newest last, kept so
// that the console window can draw them again (after a resize, which
// leaves it blank) and show older ones (scrolled back with the mouse
// wheel or Page Up). The game writes each line on the next-to-last row
// of the window, after moving the rows above up by one; the window is
// drawn again the same way, the newest line on that row and the older
// ones above it, or, scrolled back, the line `back()` lines older there.
#pragma once
#include <deque>
#include <string>
#include <vector>

// A line the platform layer writes on standard error after the program's
// name ("skyvex: screenshot saved to ..."), as the console shows it:
// starting with a capital, as the game's own lines do.
std::string consoleLineOf(std::string stderrLine);

class ConsoleHistory {
 public:
  // The oldest lines go beyond this many.
  static constexpr int kKept = 500;

  // A new newest line, written at x; the view goes back to the newest line.
  void add(int x, const std::string &text);
  // Scrolls lines older (lines > 0) or newer (< 0) in a window `height`
  // high, with rows `rowHeight` apart: no further back than the oldest
  // line on the top row, no further forth than the newest line on its
  // row. True when the view changed.
  bool scroll(int lines, int height, int rowHeight);
  // How many lines the view is scrolled back: 0 shows the newest.
  int back() const { return back_; }
  int size() const { return int(lines_.size()); }

  // The rows a window `height` high shows, rows `rowHeight` apart, top to
  // bottom: each line's x, the top of its row, and its text.
  struct Row {
    int x, y;
    std::string text;
  };
  std::vector<Row> shown(int height, int rowHeight) const;

 private:
  struct Line {
    int x;
    std::string text;
  };
  std::deque<Line> lines_;
  int back_ = 0;
};

// The top of the row the game writes its newest line on, in a window
// `height` high with rows `rowHeight` apart: the next-to-last whole row.
int ConsoleNewestRow(int height, int rowHeight);
