// The binary model library file (.LBR): named models of any model type with their parameter
// values. A file first lists, for each model type it holds, the parameter names in the order
// its models store their values, so that a library written by a build with other parameter
// tables still loads: values of names this build does not know are dropped, and parameters
// the file does not name keep 0.
//
// Files are read without being changed; a library is only written when the user saves it,
// through a temporary file renamed over the target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/item_list.h"

constexpr int32_t kModelEntryTag = 38;
constexpr int32_t kModelLibraryVersion = 0x6000B;
constexpr size_t kModelEntryNameLimit = 23;  // characters of a model name in the file
constexpr size_t kModelEntryMemoLimit = 41;

struct ModelEntry : ItemNode<ModelEntry> {
  std::vector<double> values;  // the type's library values, in parameter-table order
  int32_t type = 0;
  std::string memo;
  std::string name;
};

struct ModelLibrary {
  ItemList<ModelEntry> entries;
  bool modified = false;

  // A new entry of the type (zero values, empty memo) linked by the list's insertion order;
  // marks the library modified. Null after the message "Insufficient memory.".
  ModelEntry* NewEntry(int type);
  // The n-th entry (from 0) of the type in list order, or null.
  ModelEntry* FindEntry(int type, int n) const;
  int CountOfType(int type) const;
};

// Reads a model library file and appends its models. 0; the open error (shown when `report`);
// or 15055 after a message for a file that is not a model library, is in an older format
// (those are not converted yet) or is damaged. On failure nothing is appended.
int ReadModelLibrary(ModelLibrary& library, const std::string& path, bool report = true);

// Writes the library in the current version. 0 and the modified mark cleared, or the stream's
// error with the mark kept and the old file untouched.
int WriteModelLibrary(ModelLibrary& library, const std::string& path);

// True when the file opens and carries a model library version (old or current).
bool IsModelLibraryFile(const std::string& path);

// Deletes nameless models and, within each analog type, later models whose name equals an
// earlier one without regard to case; then orders the analog types' models by type and by name
// in natural order (digit runs by value). Models of the digital types follow, in their order.
void SortModelLibrary(ModelLibrary& library);
