/*
 * Turns the text of option values into numbers and fields, with usage() as the single way out on
 * bad input. integer() and numbers() check a whole string before returning, and split() cuts a
 * compound value into parts for them. Because usage() does not return, code after a failed check
 * never runs.
 */
#include "runner_args.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace runner_args {

void usage(const std::string &why, const std::string &arg) {
  std::fprintf(stderr, "skyvex-run: %s%s%s (see skyvex-run --help)\n", why.c_str(),
               arg.empty() ? "" : ": ", arg.c_str());
  std::exit(2);
}

int64_t integer(const std::string &s, int64_t lo, int64_t hi, const char *what) {
  // strtoll skips leading blanks and takes a sign; a value must be digits only.
  bool digits = !s.empty();
  // A minus counts only at index 0 with something after it: "-5" passes, while "-", "+5" and "1-2"
  // do not.
  for (size_t i = 0; i < s.size(); i++)
    if (!(s[i] >= '0' && s[i] <= '9') && !(i == 0 && s[i] == '-' && s.size() > 1)) digits = false;
  if (!digits) usage(std::string(what) + " must be a whole number", s);
  // strtoll leaves errno alone on success, so an old ERANGE would otherwise look like an overflow.
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE || v < lo || v > hi)
    usage(std::string(what) + " must lie in " + std::to_string(lo) + ".." + std::to_string(hi), s);
  return v;
}

int frame(const std::string &s) { return int(integer(s, 0, kMaxFrame, "a frame number")); }

int inputFrame(const std::string &s) {
  return int(integer(s, 1, kMaxFrame, "an input's frame (the first frame is 1)"));
}

std::vector<float> numbers(const std::string &s, size_t count, char sep, const char *what) {
  std::vector<float> out;
  size_t start = 0;
  while (true) {
    size_t end = s.find(sep, start);
    std::string field = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    char *stop = nullptr;
    errno = 0;
    float v = std::strtof(field.c_str(), &stop);
    // An empty field needs its own test, since strtof then stops at the terminator as if all had
    // been read.
    if (field.empty() || *stop != '\0' || errno == ERANGE || !std::isfinite(v))
      usage(std::string("expected ") + what, s);
    out.push_back(v);
    // A trailing separator still opens one more field, so "1,2," ends in an empty one and is
    // refused.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (out.size() != count) usage(std::string("expected ") + what, s);
  return out;
}

void split(const std::string &s, char sep, std::string *a, std::string *b, const char *form) {
  size_t at = s.find(sep);
  if (at == std::string::npos) usage(std::string("expected ") + form, s);
  *a = s.substr(0, at);
  *b = s.substr(at + 1);
}

}  // namespace runner_args
