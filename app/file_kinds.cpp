#include "app/file_kinds.h"

#include "framework/file_kinds.h"
#include "platform/system/file_lookup.h"

int ResolveOpenFileKind(std::string& name) {
  const std::string found = ResolveCaseInsensitive(name);
  if (!PathExistsExactly(found)) return -1;
  name = found;
  // The kind by extension; model data files have no window of their own.
  std::string classified = found;
  const int kind = ResolveFileName(classified, kResolveClassify, 0);
  if (kind == kFileSchematic || kind == kFileSpiceText || kind == kFileModelLibrary) return kind;
  return kind == -1 ? kFileSpiceText : 0;
}
