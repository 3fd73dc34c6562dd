// Fuzz harness of the library index reader and of the library text indexer: any bytes are read
// as an index file, which must either be refused or hold records that write back to an index
// reading the same; the same bytes read as a library text must index without fault, and its
// records must write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/library_index.h"

namespace {

bool SameRecords(const std::vector<LibraryIndexRecord>& a, const std::vector<LibraryIndexRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].time != b[i].time || a[i].name != b[i].name ||
        a[i].modelType != b[i].modelType || a[i].position != b[i].position || a[i].line != b[i].line) {
      return false;
    }
  }
  return true;
}

void RoundTrip(const std::vector<LibraryIndexRecord>& records) {
  std::vector<LibraryIndexRecord> again;
  if (!ParseLibraryIndex(SerializeLibraryIndex(records), again) || !SameRecords(records, again)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  std::vector<LibraryIndexRecord> records;
  if (ParseLibraryIndex(bytes, records)) {
    if (records.empty() || !IsIndexFileRecord(records.front().kind) || !HasLibraryIndexHeader(bytes)) std::abort();
    RoundTrip(records);
  } else if (!records.empty()) {
    std::abort();  // a refused index hands back nothing
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<LibraryIndexRecord> indexed(1);
  indexed[0].kind = kIndexTextFile;
  indexed[0].name = "fuzz.lib";
  std::vector<std::string> includes;
  std::string bad_statement;
  uint32_t bad_line = 0;
  if (IndexLibraryText(text, indexed, includes, bad_statement, bad_line) == 0) {
    for (const LibraryIndexRecord& r : indexed) {
      if (r.position > size) std::abort();
      if (!IsIndexFileRecord(r.kind)) (void)ReadLogicalLineAt(text, r.position);
    }
    RoundTrip(indexed);
  } else if (bad_line == 0) {
    std::abort();
  }
  return 0;
}
