// The console's kept lines: drawn again where the game wrote them, the
// newest on the next-to-last row, scrolled back within what is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_history.h"

namespace {

// The texts of the rows shown, top to bottom, and the first row's top.
std::vector<std::string> texts(const ConsoleHistory &h, int height, int rowHeight, int *firstY = nullptr) {
  std::vector<std::string> out;
  const std::vector<ConsoleHistory::Row> rows = h.shown(height, rowHeight);
  for (const ConsoleHistory::Row &r : rows) out.push_back(r.text);
  if (firstY && !rows.empty()) *firstY = rows.front().y;
  return out;
}

ConsoleHistory numbered(int count) {
  ConsoleHistory h;
  for (int i = 1; i <= count; i++) h.add(16, std::to_string(i));
  return h;
}

// A window 100 high with rows 16 apart: the game writes on the row at 64
// (100 / 16 = 6 rows, the next-to-last from 0); above it 64, 48, ... 0.
TEST(ConsoleHistory, TheNewestLineOnTheRowTheGameWritesAndTheOlderAboveIt) {
  EXPECT_EQ(ConsoleNewestRow(100, 16), 64);
  EXPECT_EQ(ConsoleNewestRow(480, 16), 448);
  ConsoleHistory h = numbered(8);
  int top = -1;
  EXPECT_EQ(texts(h, 100, 16, &top), (std::vector<std::string>{"4", "5", "6", "7", "8"}));
  EXPECT_EQ(top, 0);
  const std::vector<ConsoleHistory::Row> rows = h.shown(100, 16);
  EXPECT_EQ(rows.back().y, 64);
  EXPECT_EQ(rows.back().x, 16);
  // Fewer lines than rows: they sit at the bottom, as the game left them.
  ConsoleHistory two = numbered(2);
  EXPECT_EQ(texts(two, 100, 16, &top), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(top, 48);
  // A higher window: one row more, after a resize.
  EXPECT_EQ(texts(h, 120, 16, &top), (std::vector<std::string>{"3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(top, 0);
}

TEST(ConsoleHistory, ScrollsBackNoFurtherThanTheOldestOnTheTopRowAndANewLineShowsTheNewest) {
  ConsoleHistory h = numbered(8);  // five rows of 100 / 16 show
  EXPECT_FALSE(h.scroll(-1, 100, 16)) << "no newer lines than the newest";
  EXPECT_TRUE(h.scroll(2, 100, 16));
  EXPECT_EQ(texts(h, 100, 16), (std::vector<std::string>{"2", "3", "4", "5", "6"}));
  EXPECT_TRUE(h.scroll(10, 100, 16));
  EXPECT_EQ(h.back(), 3);
  EXPECT_EQ(texts(h, 100, 16), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_FALSE(h.scroll(1, 100, 16));
  EXPECT_TRUE(h.scroll(-1, 100, 16));
  EXPECT_EQ(h.back(), 2);
  h.add(16, "9");
  EXPECT_EQ(h.back(), 0);
  EXPECT_EQ(texts(h, 100, 16).back(), "9");
  // All the lines on the window: nothing to scroll.
  ConsoleHistory few = numbered(3);
  EXPECT_FALSE(few.scroll(1, 100, 16));
}

TEST(ConsoleHistory, KeepsTheNewestLinesOnly) {
  ConsoleHistory h = numbered(ConsoleHistory::kKept + 20);
  EXPECT_EQ(h.size(), ConsoleHistory::kKept);
  h.scroll(100000, 100, 16);
  EXPECT_EQ(texts(h, 100, 16).front(), "21");
}

}  // namespace
