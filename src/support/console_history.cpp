#include "support/console_history.h"

#include <algorithm>
#include <cctype>

std::string consoleLineOf(std::string stderrLine) {
  if (!stderrLine.empty()) stderrLine[0] = char(std::toupper(static_cast<unsigned char>(stderrLine[0])));
  return stderrLine;
}

int ConsoleNewestRow(int height, int rowHeight) {
  return rowHeight > 0 ? (height / rowHeight - 2) * rowHeight : 0;
}

void ConsoleHistory::add(int x, const std::string &text) {
  lines_.push_back({x, text});
  if (int(lines_.size()) > kKept) lines_.pop_front();
  back_ = 0;
}

bool ConsoleHistory::scroll(int lines, int height, int rowHeight) {
  // Rows from the top one down to the newest line's, all filled when
  // scrolled back as far as it goes.
  const int rows = rowHeight > 0 ? ConsoleNewestRow(height, rowHeight) / rowHeight + 1 : 1;
  const int furthest = std::max(0, size() - std::max(1, rows));
  const int now = std::max(0, std::min(furthest, back_ + lines));
  if (now == back_) return false;
  back_ = now;
  return true;
}

std::vector<ConsoleHistory::Row> ConsoleHistory::shown(int height, int rowHeight) const {
  std::vector<Row> rows;
  if (rowHeight <= 0) return rows;
  // From the line on the newest row upward, while a row's bottom is
  // within the window.
  int y = ConsoleNewestRow(height, rowHeight);
  for (int i = size() - 1 - back_; i >= 0 && y + rowHeight > 0; i--, y -= rowHeight)
    rows.push_back({lines_[size_t(i)].x, y, lines_[size_t(i)].text});
  std::reverse(rows.begin(), rows.end());
  return rows;
}
