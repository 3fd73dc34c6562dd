// Fuzz harness of the conversion of user waveform files of the two older layouts: any bytes are
// converted, once over a transient's time span and once without one. A conversion that fails
// leaves the file's bytes as they were; one that succeeds leaves a file of the present layout
// whose menu lists every waveform, each of which reads back with finite values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "fuzz/fuzz_input_file.h"
#include "models/user_waveform_file.h"
#include "plots/user_waveform_writer.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingMessageSink sink(nullptr, false);
  ProgramMessageRoutes().sink = &sink;
  const UserFileTimeSpan span{0.0, 1e-3};
  for (const UserFileTimeSpan* given : {&span, static_cast<const UserFileTimeSpan*>(nullptr)}) {
    const std::string path = WriteFuzzInput(data, size, ".usr");
    const std::string before = FileBytes(path);
    const int result = ConvertOldUserFile(path, given);
    if (result != 0) {
      if (FileBytes(path) != before) std::abort();
      std::remove(path.c_str());
      continue;
    }
    std::vector<std::string> labels;
    if (ListUserFileWaveforms(path, labels) != 0) std::abort();
    for (const std::string& label : labels) {
      UserSourceRows rows;
      const int read = ReadUserFileWaveform(path, label, "T", nullptr, rows);
      if (read != 0 && read != 15055 && read != 15007) std::abort();
      if (rows.xValues.size() != rows.rowValues.size()) std::abort();
      for (size_t i = 0; i < rows.xValues.size(); ++i) {
        if (!std::isfinite(rows.xValues[i]) || !std::isfinite(rows.rowValues[i].re)) std::abort();
      }
    }
    std::remove(path.c_str());
  }
  return 0;
}
