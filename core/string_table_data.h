// The compiled string table: rows generated at build time from data/strings/*.txt, sorted by id.
#pragma once

struct StringTableRow {
  int id;
  const char* text;
};

extern const StringTableRow kStringTableRows[];
extern const int kStringTableRowCount;
