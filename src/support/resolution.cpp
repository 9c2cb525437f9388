/*
 * Checks picture sizes given as text and fits a size to the screen's aspect. Both public functions
 * write their results only on success, so a caller's old values survive a refusal.
 */
#include "support/resolution.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

static bool side(const char *s, char **end, int *v) {
  if (*s < '0' || *s > '9') return false;  // no sign, no space
  errno = 0;
  long n = std::strtol(s, end, 10);
  // errno catches numbers too long for a long.
  if (errno || n < kMinPictureSide || n > kMaxPictureSide) return false;
  *v = int(n);
  return true;
}

bool parseResolution(const char *text, int *w, int *h) {
  if (!text) return false;
  if (std::strcmp(text, "native") == 0) {
    *w = *h = 0;
    return true;
  }
  char *end = nullptr;
  int a, b;
  if (!side(text, &end, &a) || (*end != 'x' && *end != 'X')) return false;
  if (!side(end + 1, &end, &b) || *end != 0) return false;
  *w = a;
  *h = b;
  return true;
}

bool fitScreenAspect(int availW, int availH, int screenW, int screenH, int *w, int *h) {
  if (availW <= 0 || availH <= 0 || screenW <= 0 || screenH <= 0) return false;
  // Products are taken in long long, and division rounds down: 1000 x 1000 on a 1920 x 1080 screen
  // gives 1000 x 562.
  long long fw = availW, fh = availH;
  // Wider than the screen's aspect: full height; else full width.
  if (fw * screenH > fh * screenW)
    fw = fh * screenW / screenH;
  else
    fh = fw * screenH / screenW;
  if (fw > kMaxPictureSide) {
    fw = kMaxPictureSide;
    fh = fw * screenH / screenW;
  }
  if (fh > kMaxPictureSide) {
    fh = kMaxPictureSide;
    fw = fh * screenW / screenH;
  }
  // A very long, thin aspect can push the other side below the minimum.
  if (fw < kMinPictureSide || fh < kMinPictureSide) return false;
  *w = int(fw);
  *h = int(fh);
  return true;
}
