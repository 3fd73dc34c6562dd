// Thin wrappers around the one heap. A failed request returns null and never ends the program;
// the caller decides whether to report out of memory (kErrorOutOfMemory). Functions that replace
// a block take the address of the pointer that owns it.
//
// The shared empty text is one program-wide empty text that every empty heap text points at, so
// that empty values cost no block. The wrappers never free it: MemFree only unhooks it, and
// MemRealloc and MemResize treat it as no block.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

extern char* const SharedEmptyText;

// Test seam: after `allowed` more allocations through these wrappers (and the heap texts, token
// arrays and lists built on them), every allocation fails as if memory had run out. A negative
// count removes the limit, which is the default.
void LimitAllocationsForTest(long allowed);

// Counts one allocation against the test limit; true when that allocation must fail.
bool AllocationRefused();

// A block of `size` bytes, or null.
void* MemAlloc(size_t size);

// A zero-filled block of `size` bytes, or null.
void* MemAllocZero(size_t size);

// The usable size of a block; 2 for the shared empty text, 0 for null. Only for blocks of these
// wrappers (not for texts of StrDupNew).
size_t MemSize(const void* block);

// Frees an owned block; the shared empty text and null are left alone.
void MemFreeBlock(void* block);

// The untyped halves of MemRealloc and MemResize: the new block, or null with the old block
// untouched. Neither frees the old block on failure.
void* MemReallocBlock(void* block, size_t new_size, size_t old_size);
void* MemResizeBlock(void* block, size_t new_size);

// Frees the block and sets the pointer to null; the shared empty text is only unhooked.
template <typename T>
void MemFree(T** pointer) {
  if (*pointer == nullptr) return;
  MemFreeBlock(const_cast<std::remove_const_t<T>*>(*pointer));
  *pointer = nullptr;
}

// Frees the old block, then stores a zero-filled block of count x size bytes; leaves null when
// count or size is 0, when the product overflows or when memory runs out. Returns the pointer.
template <typename T>
T* MemAllocArray(T** pointer, size_t count, size_t size) {
  MemFree(pointer);
  if (count == 0 || size == 0 || count > static_cast<size_t>(-1) / size) return nullptr;
  *pointer = static_cast<T*>(MemAllocZero(count * size));
  return *pointer;
}

// With the shared empty text or an old size of 0, stores a new zero-filled block in place of the
// old one (which is freed); otherwise resizes the block keeping its content and zero-fills the
// bytes from the old size to the new size. On failure the old block stays and null is returned.
template <typename T>
T* MemRealloc(T** pointer, size_t new_size, size_t old_size) {
  static_assert(std::is_void_v<T> || std::is_trivially_copyable_v<T>, "blocks move bytewise");
  void* block = MemReallocBlock(*pointer, new_size, old_size);
  if (block != nullptr) *pointer = static_cast<T*>(block);
  return static_cast<T*>(block);
}

// Resizes keeping the content (the shared empty text counts as no block). On failure the block
// keeps its size and content and null is returned.
template <typename T>
T* MemResize(T** pointer, size_t new_size) {
  static_assert(std::is_void_v<T> || std::is_trivially_copyable_v<T>, "blocks move bytewise");
  void* block = MemResizeBlock(*pointer, new_size);
  if (block != nullptr) *pointer = static_cast<T*>(block);
  return static_cast<T*>(block);
}

// Frees a two-dimensional array of MemAlloc2D: the element block (through row 0) and the row
// table. The pointer becomes null.
template <typename T>
void MemFree2D(T*** rows) {
  if (*rows == nullptr) return;
  MemFreeBlock((*rows)[0]);
  MemFreeBlock(*rows);
  *rows = nullptr;
}

// Frees an old two-dimensional array, then allocates one zero-filled block of rows x columns
// elements and a table of row pointers (row k starts k x columns elements into the block) and
// stores the table. Null, with nothing kept, when either allocation fails. The row table always
// has a row 0, so that MemFree2D finds the element block even for an array of no rows.
template <typename T>
T** MemAlloc2D(T*** rows, size_t element_size, size_t row_count, size_t column_count) {
  MemFree2D(rows);
  const size_t max = static_cast<size_t>(-1);
  if (element_size == 0 || (column_count != 0 && row_count > max / column_count) ||
      (row_count * column_count != 0 && row_count * column_count > max / element_size))
    return nullptr;
  const size_t row_bytes = column_count * element_size;
  char* block = static_cast<char*>(MemAllocZero(row_count * row_bytes));
  if (block == nullptr) return nullptr;
  T** table = static_cast<T**>(MemAllocZero((row_count == 0 ? 1 : row_count) * sizeof(T*)));
  if (table == nullptr) {
    MemFreeBlock(block);
    return nullptr;
  }
  table[0] = reinterpret_cast<T*>(block);
  for (size_t k = 1; k < row_count; ++k) table[k] = reinterpret_cast<T*>(block + k * row_bytes);
  *rows = table;
  return table;
}

// Exchanges the contents of two records of two words (in practice two doubles).
template <typename T>
void SwapPair(T* a, T* b) {
  std::swap(*a, *b);
}
