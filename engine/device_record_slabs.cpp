// Device records by the block: each record size has blocks of its own, cut into records in
// address order, and a list of the records given back. A circuit's records of one kind are made
// one after another while its netlist is built, so they come out side by side, and a pass over a
// list reads memory in order instead of jumping between records scattered over the heap among the
// texts the build made and freed. Blocks stay with the program; a freed record is made again.
//
// A size's first block holds 64 records, and each block after it twice as many as the one before,
// up to a whole large page (2 MB) each, which comes from a mapping of its own on large pages
// (core/heap_pages.h): a large circuit's records of one kind then lie in long runs, and a pass
// over them reads memory in one stream through few page-table entries, where blocks of 64 records
// scattered between the build's texts made the processor wait for each record at the start of
// every block and in every 4 KB page. A small circuit takes no more memory than before.
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "core/heap_pages.h"
#include "engine/device_list_table.h"

namespace {

// Blocks start on a cache line; the first holds kRecordsPerBlock records. A record of up to
// kPackedRecordLimit bytes is rounded up to the alignment every record's fields need, so that a
// large circuit's small records (resistors, capacitors, the part-name list's instances) lie
// densely, with no cache line's rest left unused after each; a larger record is rounded up to
// whole cache lines, so that a load fetching its first lines ahead finds them at its start.
constexpr size_t kBlockAlignment = 64;
constexpr size_t kPackedRecordAlignment = 16;
constexpr size_t kPackedRecordLimit = 256;
constexpr size_t kRecordsPerBlock = 64;
// The largest block: one large page, from a mapping of its own.
constexpr size_t kLargestBlockBytes = size_t{2} << 20;

// A record given back holds the link to the one given back before it: the list of freed records
// takes no memory of its own (a list with room for every record took megabytes on a large
// circuit), and giving a record back never allocates.
struct FreedRecord {
  FreedRecord* next;
};

struct RecordSizeClass {
  size_t size = 0;
  FreedRecord* freed = nullptr;  // the record given back last, the next to hand out
  char* next = nullptr;          // the rest of the newest block
  char* end = nullptr;
  size_t blocks = 0;
  size_t nextBlockRecords = kRecordsPerBlock;  // how many records the next block holds
};

struct RecordSlabs {
  std::mutex mutex;
  std::vector<RecordSizeClass> classes;
};

// Never destroyed: records may outlive every other static object, down to the end of the
// program, and the blocks stay reachable from here.
RecordSlabs& RecordSlabsOfProgram() {
  static RecordSlabs* slabs = new RecordSlabs();
  return *slabs;
}

size_t RoundedRecordSize(size_t size) {
  const size_t alignment = size <= kPackedRecordLimit ? kPackedRecordAlignment : kBlockAlignment;
  return (size + alignment - 1) / alignment * alignment;
}

RecordSizeClass& RecordClassOfSize(RecordSlabs& slabs, size_t size) {
  for (RecordSizeClass& c : slabs.classes) {
    if (c.size == size) return c;
  }
  slabs.classes.emplace_back();
  slabs.classes.back().size = size;
  return slabs.classes.back();
}

}  // namespace

void* DeviceRecord::operator new(size_t size) {
  const size_t rounded = RoundedRecordSize(size == 0 ? 1 : size);
  RecordSlabs& slabs = RecordSlabsOfProgram();
  const std::lock_guard<std::mutex> lock(slabs.mutex);
  RecordSizeClass& c = RecordClassOfSize(slabs, rounded);
  if (c.freed != nullptr) {
    FreedRecord* record = c.freed;
    c.freed = record->next;
    return record;
  }
  if (c.next == c.end) {
    // Throws std::bad_alloc when memory runs out, as a plain new would.
    const size_t largest = std::max<size_t>(1, kLargestBlockBytes / rounded);
    const size_t records = std::min(c.nextBlockRecords, largest);
    if (records == largest) {
      c.next = static_cast<char*>(AllocateOnLargePages(std::max(kLargestBlockBytes, rounded)));
    } else {
      c.next = static_cast<char*>(::operator new(rounded * records, std::align_val_t{kBlockAlignment}));
    }
    c.end = c.next + rounded * records;
    c.nextBlockRecords = std::min(records * 2, largest);
    ++c.blocks;
  }
  void* record = c.next;
  c.next += rounded;
  return record;
}

void DeviceRecord::operator delete(void* memory, size_t size) noexcept {
  if (memory == nullptr) return;
  RecordSlabs& slabs = RecordSlabsOfProgram();
  const std::lock_guard<std::mutex> lock(slabs.mutex);
  RecordSizeClass& c = RecordClassOfSize(slabs, RoundedRecordSize(size == 0 ? 1 : size));
  c.freed = ::new (memory) FreedRecord{c.freed};
}
