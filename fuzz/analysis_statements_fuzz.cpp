// A text circuit's analysis statements written back when its analysis ends: the circuit is read
// and set up for each analysis kind as the program does, and its text rewritten from the limits
// and rows its statements gave. Every line that is not a dot statement or a continuation line
// stays, in its order; and a text that built before builds again after the rewrite. The input is
// the circuit's text.
#include <cstdint>
#include <string>
#include <vector>

#include "app/program_services.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "core/text_lines.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/recording_run_status.h"
#include "engine/run_control.h"
#include "engine/run_status.h"
#include "plots/analysis_data.h"
#include "plots/analysis_session.h"
#include "fuzz/fuzz_support.h"

namespace {

// A line the rewrite may drop or add: a dot statement or a continuation.
bool StatementLine(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '.' || line[first] == '+';
}

// The text set up for the kind and its analysis ended as the program ends it: whether it built,
// and the text afterwards.
bool SetUpAndEnd(const std::string& text, int kind, std::string& rewritten) {
  RecordingRunStatus status;
  SetRunStatus(&status);
  Circuit circuit;
  circuit.kind = kCircuitText;
  circuit.filePath = (fuzz::PrivateFolder() / "statements.ckt").string();
  circuit.textArea = text;
  AnalysisData data;
  data.schematic = false;
  data.circuitPath = circuit.filePath;
  AnalysisSession session(circuit, data, nullptr);
  const bool built = session.Start(kind);
  session.End(false);
  SetRunStatus(nullptr);
  rewritten = circuit.textArea;
  return built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  fuzz::Input input(data, size);
  const std::string text(input.Rest());
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    fuzz::ResetForInput();
    std::string rewritten;
    if (!SetUpAndEnd(text, kind, rewritten)) continue;
    // The circuit's other lines are all there, in their order.
    const std::vector<std::string> after = SplitTextLines(rewritten);
    size_t next = 0;
    for (const std::string& line : SplitTextLines(text)) {
      if (StatementLine(line)) continue;
      while (next < after.size() && after[next] != line) ++next;
      if (next == after.size()) __builtin_trap();
      ++next;
    }
    // What was written back builds as the text it came from did.
    fuzz::ResetForInput();
    std::string again;
    if (!SetUpAndEnd(rewritten, kind, again)) __builtin_trap();
  }
  return 0;
}
