// Fuzz harness of the sensitivity settings a circuit file's SENS section keeps: any bytes, split
// into lines, are read as the section's lines; at most ten outputs come back, and writing them
// and reading them again gives the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "circuitfiles/sensitivity_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<VerbatimSection> sections(1);
  sections[0].header = "[SENS]";
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    sections[0].lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const SensitivitySettings settings = ReadSensitivitySettings(sections);
  // Outputs that hold a line break or surrounding blanks do not survive a line of their own.
  for (const std::string& output : settings.outputs) {
    if (output.find_first_of("\r\n") != std::string::npos) return 0;
  }
  std::vector<VerbatimSection> written;
  WriteSensitivitySettings(settings, written);
  SensitivitySettings again = ReadSensitivitySettings(written);
  // Empty outputs close up when written.
  SensitivitySettings closed = settings;
  size_t next = 0;
  for (const std::string& output : settings.outputs) {
    if (!output.empty()) closed.outputs[next++] = output;
  }
  for (; next < closed.outputs.size(); ++next) closed.outputs[next].clear();
  if (!(again == closed)) std::abort();
  return 0;
}
