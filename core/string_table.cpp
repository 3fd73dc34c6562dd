/*
 * Finds texts by binary search over the generated rows, which relies on their being sorted by id.
 */
#include "core/string_table.h"

#include <algorithm>

#include "core/string_table_data.h"

const char* FindStringText(int id) {
  const StringTableRow* end = kStringTableRows + kStringTableRowCount;
  const StringTableRow* row = std::lower_bound(
      kStringTableRows, end, id, [](const StringTableRow& r, int key) { return r.id < key; });
  // The search stops at the first id not below the wanted one, which may be a larger id or the
  // end, so both are checked.
  return row != end && row->id == id ? row->text : nullptr;
}

std::string StringText(int id) {
  const char* text = FindStringText(id);
  return text ? std::string(text) : std::string();
}
