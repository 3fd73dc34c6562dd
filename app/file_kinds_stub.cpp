// The file-kind rules and the document windows are not built yet: a file that exists is of a
// kind the program cannot open yet.
#include "app/file_kinds.h"

#include "platform/system/file_lookup.h"

int ResolveOpenFileKind(std::string& name) {
  const std::string found = ResolveCaseInsensitive(name);
  if (!PathExistsExactly(found)) return -1;
  name = found;
  return 0;
}
