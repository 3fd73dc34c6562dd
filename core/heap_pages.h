// The heap's pages: asking the system for large pages where it gives them on request.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Lets the heap grow in large pages where the system gives them on request: the heap is grown
// once by a few tens of megabytes of address space, that span is marked for large pages and
// handed back to the heap unused, and blocks up to that size come from the heap rather than from
// mappings of their own. A large circuit's records then fill 2 MB pages instead of faulting in
// every 4 KB page on its first use, which on a virtual machine costs more than building them.
// Only address space is taken: memory becomes resident as it is used. Called once, at the start
// of the program; does nothing where the heap cannot be prepared.
void PrepareHeapForLargePages();

// Gives the whole pages of the heap's free memory back to the system (the heap keeps their
// addresses, and a page used again is a fresh zeroed page). After a large circuit's build data
// are freed the holes they leave would otherwise stay resident beside what the run makes next,
// and count in its peak. Does nothing where the heap cannot do it.
void ReturnFreeHeapPages();

// Asks the system to back the whole 2 MB pages of [data, data + bytes) with large pages, where it
// gives them on request (Linux with transparent huge pages on request or always). Only a hint:
// memory already written keeps its pages, a refusal leaves the memory as it was (merely slower),
// and elsewhere nothing changes. The large arrays an ordering of a large matrix allocates and
// writes at once use it: on a virtual machine a page fault costs more than writing its 4 KB.
void AdviseHugePages(void* data, size_t bytes);

// Memory for one large array on whole large pages: the block starts on a 2 MB boundary and is
// rounded up to whole 2 MB pages, all advised as above, in a mapping of its own: in the heap, a
// 2 MB page that a smaller block has touched before (even one freed since) keeps its small pages,
// and on a virtual machine each first touch of a 4 KB page costs more than writing it. A freed
// block of up to kLargestKeptMapping is kept a while for the next array of its size (a few in
// all); a larger one goes back to the system at once, so that a large matrix's arrays never stay
// resident in a heap that does not give freed memory back.
// Under AddressSanitizer it is an ordinary block of the exact size instead, whose ends are checked.
// Throws std::bad_alloc (also when the test limit of core/memory.h refuses it); FreeOnLargePages
// gives the block back, given the same byte count.
void* AllocateOnLargePages(size_t bytes);
void FreeOnLargePages(void* data, size_t bytes) noexcept;
// The bytes held now in mappings of their own: memory the heap's statistics do not show.
size_t MappedLargeArrayBytes();

// Blocks of at least this size go on whole large pages.
constexpr size_t kLargeArrayBytes = size_t{1} << 20;
constexpr size_t kLargestKeptMapping = size_t{8} << 20;

// The allocator of the large arrays that an ordering of a large matrix allocates and writes at
// once: blocks of kLargeArrayBytes or more come from AllocateOnLargePages (an array merely advised
// in place keeps small pages at both ends and wherever the heap touched it before), smaller ones
// from operator new. Elements are default-initialised: resizing a vector of numbers leaves the new
// places unwritten, for an array the caller writes in full; assign and the value forms of resize
// write as usual.
template <typename T>
class LargePageAllocator {
 public:
  using value_type = T;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    if (count * sizeof(T) >= kLargeArrayBytes) {
      return static_cast<T*>(AllocateOnLargePages(count * sizeof(T)));
    }
    return std::allocator<T>().allocate(count);
  }
  void deallocate(T* data, size_t count) noexcept {
    if (count * sizeof(T) >= kLargeArrayBytes) {
      FreeOnLargePages(data, count * sizeof(T));
    } else {
      std::allocator<T>().deallocate(data, count);
    }
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    if constexpr (sizeof...(Arguments) == 0) {
      ::new (static_cast<void*>(place)) U;
    } else {
      ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
  }

  friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) { return true; }
};

template <typename T>
using LargeArray = std::vector<T, LargePageAllocator<T>>;

// A block of that allocator for an array of plain values that is not a vector: owned, of a fixed
// count, left unwritten.
template <typename T>
struct LargeBlockDeleter {
  size_t count = 0;
  void operator()(T* data) const noexcept { LargePageAllocator<T>().deallocate(data, count); }
};
template <typename T>
using LargeBlock = std::unique_ptr<T[], LargeBlockDeleter<T>>;

// Throws std::bad_alloc.
template <typename T>
LargeBlock<T> MakeLargeBlock(size_t count) {
  return LargeBlock<T>(LargePageAllocator<T>().allocate(count), LargeBlockDeleter<T>{count});
}
