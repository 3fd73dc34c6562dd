// Fuzz harness of the package library reader: any bytes are read as a package library file.
// The reader must either append packages whose pins lie within their bounds or refuse with a
// message and leave the list as it was; messages go to a recording sink so nothing blocks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "circuit/package_library.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingMessageSink sink(nullptr, false);
  ProgramMessageRoutes().sink = &sink;
  const std::string path = WriteFuzzInput(data, size, ".pkg");

  ItemList<PackageEntry> list;
  PackageEntry* kept = list.NewItem(kPackageEntryTag);
  kept->master = "kept";
  PackageOption() = true;
  const int result = ReadPackageLibrary(list, path);
  if (list.head != kept || kept->master != "kept") std::abort();
  if (result != 0 && list.count != 1) std::abort();
  for (const PackageEntry* p = list.head; p != nullptr; p = p->next) {
    if (p->PinCount() > kMaxPackagePins || p->gateCount < 0) std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
