// The binary model library file (.LBR): named models of any model type with their parameter
// values. A file first lists, for each model type it holds, the parameter names in the order
// its models store their values, so that a library written by a build with other parameter
// tables still loads: values of names this build does not know are dropped, and parameters
// the file does not name keep 0.
//
// Files are read without being changed; a library is written when the user saves it, or once
// when a file of an older version is opened, always through a temporary file renamed over the
// target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/item_list.h"

class RunStatus;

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
  ModelEntry* NewModelEntry(int type);
  // The n-th entry (from 0) of the type in list order, or null.
  ModelEntry* FindModelEntry(int type, int n) const;
  int CountModelsOfKind(int type) const;
  // Unlinks and frees one entry of the library.
  void DeleteModelEntry(ModelEntry* entry);
};

// Reads a model library file of any version and appends its models; the file is only read.
// Older versions (4 and 5 with single-precision values, 0x60001 with doubles) are converted in
// memory to the current parameter tables. 0; the open error (shown when `report`); or 15055
// after a message for a file that is not a model library or is damaged. On failure nothing is
// appended. `version_read` receives the file's version. While an older file is converted, the
// status's message pane says so; its text comes back afterwards.
int ReadModelLibrary(ModelLibrary& library, const std::string& path, RunStatus& status, bool report = true,
                     int32_t* version_read = nullptr);

// ReadModelLibrary, then for a file of an older version: the library is marked modified, and
// when the file may be replaced, the old file is copied to the first free backup name (the
// extension becomes A, else B, ... up to Z) and the library written under the file's own name
// in the current version. Without a free backup name the file is left as it is; a failed write
// is shown (with `report`) and leaves the library marked modified. 0 or ReadModelLibrary's error.
int OpenModelLibrary(ModelLibrary& library, const std::string& path, RunStatus& status, bool report = true);

// Writes the library in the current version. 0 and the modified mark cleared, or the stream's
// error with the mark kept and the old file untouched.
int WriteModelLibrary(ModelLibrary& library, const std::string& path);

// True when the file opens and carries a model library version (old or current).
bool IsModelLibraryFile(const std::string& path);

// Deletes nameless models and, within each analog type, later models whose name equals an
// earlier one without regard to case; then orders the analog types' models by type and by name
// in natural order (digit runs by value). Models of the digital types follow, in their order.
// The status's message pane shows the progress by type while it sorts and its own text after.
void SortModelLibrary(ModelLibrary& library, RunStatus& status);
