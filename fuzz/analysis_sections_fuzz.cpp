// The analysis and plot sections of circuit files on any text, in version 6.00 or 5.20: reading
// never fails but with the stream's error, and what was read saves to a file that reads back and,
// once its defaults are filled, saves to the same bytes.
#include <cstdint>
#include <string>

#include "circuitfiles/analysis_sections.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/case_compare.h"
#include "core/text_stream.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Row {
  const char* name;
  CircuitSectionHandler handler;
  bool writtenAlone;  // false: written by the section before it
};
constexpr Row kRows[] = {
    {"Analysis", AnalysisSection, true},     {"Monte Carlo Options", MonteCarloOptionsSection, true},
    {"Monte Carlo", MonteCarloSection, true}, {"Graph 3D", Graph3DSection, true},
    {"Performance", PerformanceSection, true}, {"Performance WaveForm", PerformanceWaveFormSection, false},
    {"Limits", LimitsSection, true},          {"WaveForm", WaveFormSection, false},
    {"Stepping", SteppingSection, true},      {"DSP", DspSection, true},
    {"TF", TfSection, true},                  {"SENS", SensSection, true},
};

int Read(CircuitDocument& document, int32_t version, const std::filesystem::path& path) {
  CCirIO stream;
  stream.document = &document;
  stream.set_version(version);
  stream.SetKeptLines(&document.kept);
  if (stream.OpenRead(path.string()) != 0) fuzz::Fail("a written file opens");
  std::string line;
  while (stream.NextKeyLine(line) != 0) {
  }
  int result = stream.error();
  while (result == 0 && !stream.section_name().empty()) {
    const Row* found = nullptr;
    for (const Row& row : kRows) {
      if (EqualsNoCase(stream.section_name(), "[" + std::string(row.name) + "]")) found = &row;
    }
    result = found != nullptr ? found->handler(stream) : stream.SkipSection();
  }
  stream.Close();
  return result;
}

std::string Save(CircuitDocument& document, int32_t version, const std::filesystem::path& path) {
  CCirIO stream;
  stream.document = &document;
  stream.set_version(version);
  stream.SetKeptLines(&document.kept);
  if (stream.OpenWrite(path.string()) != 0) fuzz::Fail("the copy can be written");
  for (const Row& row : kRows) {
    if (row.writtenAlone) row.handler(stream);
  }
  if (stream.Close() != 0) fuzz::Fail("the sections are written");
  return fuzz::ReadFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const int32_t version = (input.Byte() & 1) != 0 ? kCircuitVersion520 : kCircuitVersion600;
  const std::filesystem::path path = fuzz::PrivateFolder() / "sections.cir";
  const std::filesystem::path first = fuzz::PrivateFolder() / "first.cir";
  const std::filesystem::path second = fuzz::PrivateFolder() / "second.cir";
  fuzz::WriteFile(path, input.Rest());

  CircuitDocument document;
  if (Read(document, version, path) != 0) return 0;
  Save(document, version, first);
  // A saved file may still gain defaults when read (a Monte Carlo distribution); from then on
  // saving what was read gives the same bytes.
  CircuitDocument again;
  if (Read(again, version, first) != 0) fuzz::Fail("a saved file reads back");
  const std::string saved = Save(again, version, second);
  CircuitDocument third;
  if (Read(third, version, second) != 0) fuzz::Fail("a saved file reads back");
  if (Save(third, version, first) != saved) fuzz::Fail("what was read saves the same twice");
  return 0;
}
