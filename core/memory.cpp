#include "core/memory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "core/program_state.h"

namespace {

// Two bytes, as MemSize reports for it; always holds the empty text.
char shared_empty_storage[2] = {};

long allocations_left = -1;

const ProgramStateJoin kAllocationLimitJoin([] { allocations_left = -1; });

}  // namespace

char* const SharedEmptyText = shared_empty_storage;

void LimitAllocationsForTest(long allowed) { allocations_left = allowed < 0 ? -1 : allowed; }

bool AllocationRefused() {
  if (allocations_left < 0) return false;
  if (allocations_left == 0) return true;
  --allocations_left;
  return false;
}

// A request for 0 bytes still gets a block of its own, so that null always means failure.
void* MemAlloc(size_t size) {
  if (AllocationRefused()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* MemAllocZero(size_t size) {
  if (AllocationRefused()) return nullptr;
  return std::calloc(size == 0 ? 1 : size, 1);
}

size_t MemSize(const void* block) {
  if (block == nullptr) return 0;
  if (block == SharedEmptyText) return 2;
  return malloc_usable_size(const_cast<void*>(block));
}

void MemFreeBlock(void* block) {
  if (block != nullptr && block != SharedEmptyText) std::free(block);
}

void* MemReallocBlock(void* block, size_t new_size, size_t old_size) {
  if (block == nullptr || block == SharedEmptyText || old_size == 0) {
    void* fresh = MemAllocZero(new_size);
    if (fresh != nullptr) MemFreeBlock(block);
    return fresh;
  }
  void* resized = MemResizeBlock(block, new_size);
  if (resized != nullptr && new_size > old_size)
    std::memset(static_cast<char*>(resized) + old_size, 0, new_size - old_size);
  return resized;
}

void* MemResizeBlock(void* block, size_t new_size) {
  if (block == nullptr || block == SharedEmptyText) return MemAlloc(new_size);
  if (AllocationRefused()) return nullptr;
  return std::realloc(block, new_size == 0 ? 1 : new_size);
}
