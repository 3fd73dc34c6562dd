// Fuzz harness of the component library file reader: any bytes are read once as a current
// (.cmp) file and once as an old raw file. The reader must either fill the library or refuse
// with a message and leave it as it was; messages go to a recording sink so nothing blocks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "circuit/component_libraries.h"
#include "circuit/component_library_file.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "fuzz/fuzz_input_file.h"

namespace {

void ReadOnce(const uint8_t* data, size_t size, const char* extension) {
  const std::string path = WriteFuzzInput(data, size, extension);
  ComponentLibrary library;
  library.rootGroup.name = "kept";
  if (ReadComponentLibrary(library, path) == 0) {
    if (library.components.count > kMaxLibraryComponents) std::abort();
    for (const LibraryComponent* c = library.components.head; c != nullptr; c = c->next) {
      for (int i = 0; i < c->PinCount(); ++i) (void)c->HiddenPinNode(i);
    }
  } else if (library.rootGroup.name != "kept" || library.components.count != 0) {
    std::abort();
  }
  std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingMessageSink sink(nullptr, false);
  ProgramMessageRoutes().sink = &sink;
  ReadOnce(data, size, ".cmp");
  ReadOnce(data, size, ".qx5");
  return 0;
}
