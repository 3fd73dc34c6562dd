// Fuzz harness of the batch command file: any bytes are run as a command file whose circuits
// never open. The batch must end (also on GOTO and LABEL lines that point anywhere) with its log
// closed and its totals written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/batch_run.h"
#include "app/startup_state.h"
#include "core/program_state.h"
#include "fuzz/fuzz_input_file.h"

namespace {

class NoCircuitsHost final : public BatchCircuitHost {
 public:
  std::string ActiveCircuitPath() const override { return {}; }
  std::string ActiveCircuitTitle() const override { return {}; }
  MessageWindow* ActiveCircuitWindow() const override { return nullptr; }
  bool OpenCircuit(const std::string&) override { return false; }
  void CloseCircuit() override {}
  void RunAnalysis(int, int, BatchAnalysisFigures&) override { std::abort(); }
  bool AnalysisSetUp() const override { return false; }
  void CloseAnalysisWindow() override {}
  void PrintCircuit() override {}
  void PrintAnalysis() override {}
  void WriteSpiceNetlist() override {}
  bool EscPressed() override { return false; }
  double Now() override { return 0.0; }
  void CloseMainWindow() override { ended = true; }
  bool ended = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetProgramState();
  const std::string path = WriteFuzzInput(data, size, ".bat");
  BatchMode = kBatchModeNoSwitch;
  BatchFileName = path;
  NoCircuitsHost host;
  if (BatchRunStart(host) != 0) std::abort();
  BatchRunNext(host);
  if (!host.ended || !BatchFileName.empty()) std::abort();
  std::remove(path.c_str());
  std::string log = path;
  log.replace(log.size() - 3, 3, "DOC");
  std::remove(log.c_str());
  return 0;
}
