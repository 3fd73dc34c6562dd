// Fuzz harness of the component value file reader (.res, .cap, .ind): any bytes are read as the
// text of a value file. The reader must either give a list within its bounds or refuse with a
// message; messages go to a recording sink so nothing blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "filter/component_value_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingMessageSink sink(nullptr, false);
  ProgramMessageRoutes().sink = &sink;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ValueFileContents contents;
  if (ReadValueFileText(text, "fuzz.res", contents) == 0) {
    if (contents.Values.size() > static_cast<std::size_t>(kMaxComponentValues)) std::abort();
    for (double value : contents.Values) {
      if (!(value >= kSmallestComponentValue * kSmallestComponentValue) ||
          !(value <= kLargestComponentValue * kLargestComponentValue))
        std::abort();
    }
  }
  return 0;
}
