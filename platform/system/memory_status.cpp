/*
 * Scans /proc/meminfo line by line and turns its KiB figures into bytes. Both availability figures
 * depend on the MemAvailable line; free swap alone is not enough to report either.
 */
#include "platform/system/memory_status.h"

#include <cstdio>
#include <cstring>
#include <limits>

MemoryStatus ReadMemoryStatus() {
  MemoryStatus status;
  std::FILE* file = std::fopen("/proc/meminfo", "r");
  if (file == nullptr) {
    status.availablePhysical = std::numeric_limits<uint64_t>::max();
    status.availablePageFile = std::numeric_limits<uint64_t>::max();
    return status;
  }
  uint64_t available_kib = 0;
  uint64_t swap_free_kib = 0;
  bool found = false;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    unsigned long long value = 0;
    // sscanf returns 1 only when the label fits and a number follows, so the order of the lines
    // does not matter.
    if (std::sscanf(line, "MemTotal: %llu", &value) == 1) {
      status.totalPhysical = value * 1024;
    } else if (std::sscanf(line, "MemAvailable: %llu", &value) == 1) {
      available_kib = value;
      found = true;
    } else if (std::sscanf(line, "SwapFree: %llu", &value) == 1) {
      swap_free_kib = value;
    }
  }
  std::fclose(file);
  // The total keeps the value read, if there was one; only the two availability figures become the
  // largest value.
  if (!found) {
    status.availablePhysical = std::numeric_limits<uint64_t>::max();
    status.availablePageFile = std::numeric_limits<uint64_t>::max();
    return status;
  }
  status.availablePhysical = available_kib * 1024;
  status.availablePageFile = (available_kib + swap_free_kib) * 1024;
  return status;
}
