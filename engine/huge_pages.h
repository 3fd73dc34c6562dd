// Huge pages for the large arrays that an ordering of a large matrix allocates and writes at once.
// Fresh memory comes in one page fault per page; on a virtual machine a fault costs more than
// writing its 4 KiB, so an array backed by 2 MiB pages is made hundreds of times faster.
#pragma once

#include <cstddef>
#include <vector>

// Asks the system to back the whole 2 MiB pages of [data, data + bytes) with huge pages, where it
// allows that for the asking (Linux with transparent huge pages on request or always). Only a
// hint: memory already written keeps its pages, and elsewhere nothing changes.
void AdviseHugePages(void* data, size_t bytes);

// Reserves room for `count` entries (when the vector has less) and advises it as above, before
// anything is written there.
template <typename T>
void ReserveOnHugePages(std::vector<T>& entries, size_t count) {
  if (entries.capacity() >= count) return;
  entries.reserve(count);
  AdviseHugePages(entries.data(), entries.capacity() * sizeof(T));
}
