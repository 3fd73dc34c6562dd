// Simulated out-of-memory for tests: allocations through the memory wrappers fail after the
// given number, until the guard goes out of scope.
#pragma once

#include "core/memory.h"

class ScopedAllocationLimit {
 public:
  explicit ScopedAllocationLimit(long allowed) { LimitAllocationsForTest(allowed); }
  ~ScopedAllocationLimit() { LimitAllocationsForTest(-1); }
  ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
  ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;
};
