// Fuzzes the source waveforms with parameter records made from the input: the PWL entries (their
// value texts and REPEAT nesting come from circuit files), their expansion and evaluation, and
// the other waveforms' values, corners and step limits. Every input must end quickly without a
// crash; an expansion either succeeds or reports its error.
//
// Input: byte 0 the waveform kind (mod 6), then 7 doubles of parameters (little-endian), then the
// PWL entries, one a line: "R n" REPEAT n (n -1 FOREVER), "E" ENDREPEAT, "time value" a point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "models/source_waveforms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingMessageSink sink(nullptr, false);
  ProgramMessageRoutes().sink = &sink;
  if (size < 1) return 0;
  SourceWaveform source;
  source.waveKind = data[0] % 6;
  size_t pos = 1;
  for (double& p : source.params) {
    if (pos + sizeof(double) > size) break;
    std::memcpy(&p, data + pos, sizeof(double));
    pos += sizeof(double);
  }
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data + pos), size - pos));
  std::string line;
  while (std::getline(lines, line) && source.pwl.pwlEntries.size() < 256) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    PwlEntry entry;
    if (first == "R") {
      entry.kind = kPwlRepeat;
      words >> entry.repeatCount;
    } else if (first == "E") {
      entry.kind = kPwlEndRepeat;
    } else {
      entry.kind = kPwlPoint;
      entry.time = std::strtod(first.c_str(), nullptr);
      words >> entry.valueText;
    }
    source.pwl.pwlEntries.push_back(entry);
  }
  const double stopTime = source.params[6];
  if (ExpandPwlRepeats(source.pwl, stopTime, nullptr) != 0) source.pwl.pointTimes.clear();
  source.pwl.pointValues.resize(source.pwl.pointTimes.size());
  double value = 0;
  for (double t : {0.0, source.params[2], source.params[3], stopTime, -1.0}) {
    (void)WaveformValue(source, t, false, value);
    (void)WaveformValue(source, t, true, value);
    (void)NextWaveformBreakpoint(source, t);
    (void)NextPulModelBreakpoint(source.params, t);
    (void)SinModelValue(source.params, t);
    (void)PulseShapeValue(PulModelShape(source.params), t);
  }
  FillWaveformDefaults(source, stopTime, stopTime / 100);
  (void)WaveformStepLimit(source);
  (void)SinModelStepLimit(source.params);
  return 0;
}
