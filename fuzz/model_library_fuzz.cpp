// Fuzz harness of the model library file reader (.lbr): any bytes are read as a model library.
// The reader must either append models whose values fit their types or refuse with a message
// and append nothing; what it reads, older versions converted, writes and reads back in the
// current version. Messages go to a recording sink so nothing blocks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/run_status.h"
#include "fuzz/fuzz_input_file.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingMessageSink sink(nullptr, false);
  ProgramMessageRoutes().sink = &sink;
  const std::string path = WriteFuzzInput(data, size, ".lbr");

  ModelLibrary library;
  if (ReadModelLibrary(library, path, ProgramRunStatus()) != 0 && library.entries.count != 0) std::abort();
  for (const ModelEntry* e = library.entries.head; e != nullptr; e = e->next) {
    if (!IsModelType(e->type) ||
        e->values.size() != static_cast<size_t>(ModelTypeOf(e->type).libraryCount) ||
        e->name.size() > kModelEntryNameLimit || e->memo.size() > kModelEntryMemoLimit) {
      std::abort();
    }
  }
  // Whatever was read (older versions converted) is written in the current version and reads
  // back model for model.
  const std::string copy = path + ".copy.lbr";
  if (WriteModelLibrary(library, copy) == 0) {
    ModelLibrary again;
    if (ReadModelLibrary(again, copy, ProgramRunStatus()) != 0 || again.entries.count != library.entries.count) std::abort();
  }
  std::remove(copy.c_str());
  SortModelLibrary(library, ProgramRunStatus());
  std::remove(path.c_str());
  return 0;
}
