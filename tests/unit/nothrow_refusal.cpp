/*
 * Replaces nothrow new so tests can make chosen allocations return null; the rest go to the
 * throwing forms.
 */
#include "nothrow_refusal.h"

#include <new>

namespace nothrow_refusal {
bool refuseAll = false;
int count = 0, refuseAt = 0;
int arrayCount = 0, refuseArrayAt = 0;
}  // namespace nothrow_refusal

void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
  using namespace nothrow_refusal;
  if (refuseAll) return nullptr;
  // Counts only while refuseAt is set: from count 0, refuseAt 2 fails just the second call.
  if (refuseAt && ++count == refuseAt) return nullptr;
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}

void *operator new[](std::size_t n, const std::nothrow_t &) noexcept {
  using namespace nothrow_refusal;
  if (refuseArrayAt && ++arrayCount == refuseArrayAt) return nullptr;
  try {
    // Bypasses the scalar operator above, so refuseAll and count leave arrays alone.
    return ::operator new[](n);
  } catch (...) {
    return nullptr;
  }
}
