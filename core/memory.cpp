#include "core/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/heap_pages.h"
#include "core/program_state.h"

namespace {

// Two bytes, as MemSize reports for it; always holds the empty text.
char shared_empty_storage[2] = {};

long allocations_left = -1;

const ProgramStateJoin kAllocationLimitJoin([] { allocations_left = -1; });

}  // namespace

char* const SharedEmptyText = shared_empty_storage;

void PrepareHeapForLargePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
  constexpr size_t kLargePage = size_t{2} << 20;
  constexpr size_t kBlock = size_t{16} << 20;
  constexpr int kBlocks = 3;
  // Blocks below 32 MB come from the heap, and the heap keeps up to 64 MB free at its top
  // instead of giving it back, so the marked span stays the heap's own.
  if (mallopt(M_MMAP_THRESHOLD, 32 << 20) == 0 || mallopt(M_TRIM_THRESHOLD, 64 << 20) == 0) return;
  char* blocks[kBlocks] = {};
  for (char*& block : blocks) block = static_cast<char*>(std::malloc(kBlock));
  // The heap grows upwards: consecutive blocks lie end to end, one span to mark.
  bool one_span = true;
  for (int k = 0; k < kBlocks; ++k) {
    if (blocks[k] == nullptr || (k > 0 && blocks[k] <= blocks[k - 1])) one_span = false;
  }
  if (one_span) {
    const auto first = reinterpret_cast<uintptr_t>(blocks[0]);
    const auto last = reinterpret_cast<uintptr_t>(blocks[kBlocks - 1]) + kBlock;
    if (last - first < kBlocks * (kBlock + kLargePage)) AdviseHugePages(blocks[0], last - first);
  }
  for (int k = kBlocks - 1; k >= 0; --k) std::free(blocks[k]);
#endif
}

void AdviseHugePages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const auto first = reinterpret_cast<uintptr_t>(data);
  const uintptr_t begin = (first + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (first + bytes) & ~(kLargePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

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
