// Fuzz harness of the user waveform file reader: any bytes are read as a user file, for a
// transient's and an AC run's main column. The reader must either fill the rows with as many
// main values as (real, imaginary) values, all finite, or leave them as they were; messages go
// to a recording sink so nothing blocks. The list of the file's waveform labels (what Delete
// offers) is read too: nothing but non-empty labels, and none when the file is refused.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "fuzz/fuzz_input_file.h"
#include "models/user_waveform_file.h"
#include "plots/user_waveform_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingMessageSink sink(nullptr, false);
  ProgramMessageRoutes().sink = &sink;
  const std::string path = WriteFuzzInput(data, size, ".usr");
  for (const char* x_name : {"T", "F"}) {
    UserSourceRows rows;
    rows.xValues = {-1.0};
    rows.rowValues = {{-1.0, -1.0}};
    const int result = ReadUserFileWaveform(path, "W", x_name, nullptr, rows);
    if (rows.xValues.size() != rows.rowValues.size()) std::abort();
    if (result != 0 && (rows.xValues.size() != 1 || rows.xValues[0] != -1.0)) std::abort();
    for (size_t i = 0; i < rows.xValues.size(); ++i) {
      if (!std::isfinite(rows.xValues[i]) || !std::isfinite(rows.rowValues[i].re) ||
          !std::isfinite(rows.rowValues[i].im)) {
        std::abort();
      }
    }
    (void)InterpolateUserSource(rows, 0.5);
  }
  std::vector<std::string> labels{"stale"};
  const int listed = ListUserFileWaveforms(path, labels);
  if (listed != 0 && !labels.empty()) std::abort();
  for (const std::string& label : labels) {
    if (label.empty()) std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
