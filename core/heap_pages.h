// The heap's pages: asking the system for large pages where it gives them on request.
#pragma once

#include <cstddef>
#include <vector>

// Lets the heap grow in large pages where the system gives them on request: the heap is grown
// once by a few tens of megabytes of address space, that span is marked for large pages and
// handed back to the heap unused, and blocks up to that size come from the heap rather than from
// mappings of their own. A large circuit's records then fill 2 MB pages instead of faulting in
// every 4 KB page on its first use, which on a virtual machine costs more than building them.
// Only address space is taken: memory becomes resident as it is used. Called once, at the start
// of the program; does nothing where the heap cannot be prepared.
void PrepareHeapForLargePages();

// Asks the system to back the whole 2 MB pages of [data, data + bytes) with large pages, where it
// gives them on request (Linux with transparent huge pages on request or always). Only a hint:
// memory already written keeps its pages, a refusal leaves the memory as it was (merely slower),
// and elsewhere nothing changes. The large arrays an ordering of a large matrix allocates and
// writes at once use it: on a virtual machine a page fault costs more than writing its 4 KB.
void AdviseHugePages(void* data, size_t bytes);

// Reserves room for `count` entries (when the vector has less) and advises it as above, before
// anything is written there.
template <typename T>
void ReserveOnHugePages(std::vector<T>& entries, size_t count) {
  if (entries.capacity() >= count) return;
  entries.reserve(count);
  AdviseHugePages(entries.data(), entries.capacity() * sizeof(T));
}
