// Checked parsing of the runner's option values. Every function either
// returns a value inside the range it was asked for or ends the runner
// with one line on standard error and exit code 2: a number that does not
// fit, NaN, an extra field or trailing junk never reaches the game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace runner_args {

// Largest frame number or count the runner accepts.
constexpr int64_t kMaxFrame = 2147483647;

// Ends the runner: "skyvex-run: WHY: ARG" and a pointer to --help.
[[noreturn]] void usage(const std::string &why, const std::string &arg);

// A whole decimal integer in [lo, hi]; `what` names it in the message.
int64_t integer(const std::string &s, int64_t lo, int64_t hi, const char *what);
// A frame number, 0 (start-up) to kMaxFrame.
int frame(const std::string &s);
// The frame an input arrives in, 1 to kMaxFrame.
int inputFrame(const std::string &s);
// Exactly `count` finite numbers separated by `sep`.
std::vector<float> numbers(const std::string &s, size_t count, char sep, const char *what);
// Splits "A<sep>B" at the first `sep`; usage() when it is missing.
void split(const std::string &s, char sep, std::string *a, std::string *b, const char *form);

}  // namespace runner_args
