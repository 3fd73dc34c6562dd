// How much memory the machine has left, read from /proc/meminfo.
#pragma once

#include <cstdint>

struct MemoryStatus {
  uint64_t availablePhysical = 0;  // bytes of physical memory available without swapping
  uint64_t availablePageFile = 0;  // bytes that can still be committed: available memory plus free swap
  uint64_t totalPhysical = 0;      // bytes of physical memory installed; 0 when not known
};

// The current status; when /proc/meminfo cannot be read both figures are the largest value, so
// that callers treat memory as plentiful.
MemoryStatus ReadMemoryStatus();
