#include "core/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "core/heap_pages.h"
#include "core/program_state.h"

namespace {

// Two bytes, as MemSize reports for it; always holds the empty text.
char shared_empty_storage[2] = {};

long allocations_left = -1;

// The bytes of the large arrays held in mappings of their own (AllocateOnLargePages).
std::atomic<size_t> mapped_array_bytes{0};

// Freed mappings of up to kLargestKeptMapping each kept for the next array of the same size, up to
// kKeptMappingBytes in all: a matrix ordered again, or the next one of a stepped run, then meets
// pages in place instead of fresh ones. Larger arrays (a large matrix's factors) go back to the
// system at once: kept, they would stay resident beside the arrays that replace them.
constexpr size_t kKeptMappingBytes = size_t{16} << 20;
struct KeptMapping {
  void* data = nullptr;
  size_t bytes = 0;
};
std::mutex kept_mappings_mutex;
KeptMapping kept_mappings[32];
size_t kept_mapping_bytes = 0;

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

void ReturnFreeHeapPages() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  malloc_trim(0);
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

void* AllocateOnLargePages(size_t bytes) {
  constexpr size_t kLargePage = size_t{2} << 20;
  if (AllocationRefused()) throw std::bad_alloc();
  const size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
  if (rounded < bytes || rounded > (size_t{1} << 46)) throw std::bad_alloc();
#if defined(__SANITIZE_ADDRESS__)
  // An ordinary block of the exact size, whose ends the sanitizer checks.
  return ::operator new(bytes);
#endif
  if (rounded <= kLargestKeptMapping) {
    std::lock_guard<std::mutex> lock(kept_mappings_mutex);
    for (KeptMapping& kept : kept_mappings) {
      if (kept.bytes != rounded) continue;
      void* data = kept.data;
      kept = KeptMapping{};
      kept_mapping_bytes -= rounded;
      mapped_array_bytes += rounded;
      return data;
    }
  }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A mapping of one more large page, cut down to the aligned pages the block needs.
  void* mapped = mmap(nullptr, rounded + kLargePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t begin = (first + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = begin + rounded;
  if (begin > first) munmap(mapped, begin - first);
  if (first + rounded + kLargePage > end) {
    munmap(reinterpret_cast<void*>(end), first + rounded + kLargePage - end);
  }
  void* data = reinterpret_cast<void*>(begin);
  madvise(data, rounded, MADV_HUGEPAGE);
#else
  void* data = std::aligned_alloc(kLargePage, rounded);
  if (data == nullptr) throw std::bad_alloc();
#endif
  mapped_array_bytes += rounded;
  return data;
}

void FreeOnLargePages(void* data, size_t bytes) noexcept {
  constexpr size_t kLargePage = size_t{2} << 20;
  const size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
#if defined(__SANITIZE_ADDRESS__)
  ::operator delete(data);
  return;
#endif
  mapped_array_bytes -= rounded;
  if (rounded <= kLargestKeptMapping) {
    std::lock_guard<std::mutex> lock(kept_mappings_mutex);
    if (kept_mapping_bytes + rounded <= kKeptMappingBytes) {
      for (KeptMapping& kept : kept_mappings) {
        if (kept.data != nullptr) continue;
        kept = KeptMapping{data, rounded};
        kept_mapping_bytes += rounded;
        return;
      }
    }
  }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  munmap(data, rounded);
#else
  std::free(data);
#endif
}

size_t MappedLargeArrayBytes() { return mapped_array_bytes; }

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
