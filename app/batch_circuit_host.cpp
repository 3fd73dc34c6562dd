#include "app/batch_circuit_host.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "circuit/circuit.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file.h"
#include "circuitfiles/circuit_file_stream.h"
#include "circuitfiles/spice_export_document.h"
#include "core/case_compare.h"
#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/message_subjects.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/run_status.h"
#include "engine/transient_run.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_node_names.h"
#include "platform/system/clock.h"
#include "platform/system/file_lookup.h"
#include "plots/analysis_data.h"
#include "plots/analysis_run_results.h"
#include "plots/analysis_session.h"
#include "plots/open_analysis.h"
#include "plots/small_signal_output.h"
#include "plots/spice_export_analyses.h"

namespace {

constexpr int kAnalysisNotBuiltId = 13591;     // "%EAnalyses of this kind cannot be run yet."
constexpr int kCannotReadFileId = 19981;       // the circuit file cannot be read
constexpr int kPrintingNeedsWindowsId = 19982; // printing needs the windowed program

// The batch line's S and R switches save the run's data to its run-data file or replay it from
// there; without them the kind's own Run Options hold.
void ApplyBatchRunDataMode(AnalysisKindSetup& setup, int batch_mode) {
  int mode = -1;
  if (batch_mode == kBatchModeS) mode = kRunDataSave;
  if (batch_mode == kBatchModeR) mode = kRunDataRetrieve;
  if (mode < 0) return;
  setup.options = (setup.options & ~kLimitsRunDataMask) | (static_cast<uint32_t>(mode) << kLimitsRunDataShift);
}

}  // namespace

// The owner of the circuit's messages: a text circuit window that is not shown.
class HeadlessBatchWindow final : public MessageWindow {
 public:
  HeadlessBatchWindow(std::string title, int kind) : title_(std::move(title)), kind_(kind) {}
  int WindowKind() const override { return kind_; }
  std::string FrameTitle() const override { return title_; }

 private:
  std::string title_;
  int kind_;
};

HeadlessBatchHost::HeadlessBatchHost() = default;
HeadlessBatchHost::HeadlessBatchHost(RunStatus& status) : status_(&status) {}
HeadlessBatchHost::~HeadlessBatchHost() { CloseCircuit(); }

std::string HeadlessBatchHost::ActiveCircuitTitle() const {
  return path_.empty() ? std::string() : PathFileTitle(path_) + PathExtension(path_);
}

MessageWindow* HeadlessBatchHost::ActiveCircuitWindow() const { return window_.get(); }

RunStatus& HeadlessBatchHost::Status() const { return status_ != nullptr ? *status_ : ProgramRunStatus(); }

bool HeadlessBatchHost::OpenCircuit(const std::string& path) {
  CloseCircuit();
  const std::string extension = PathExtension(path);
  if (EqualsNoCase(extension, ".CIR") || EqualsNoCase(extension, ".MAC")) {
    std::unique_ptr<CircuitDocument> document;
    if (OpenCircuitDocument(path, kOpenNoRecentFile | kOpenHidden, document, Status()) != 0) return false;
    path_ = path;
    document_ = std::move(document);
    window_ = std::make_unique<HeadlessBatchWindow>(ActiveCircuitTitle(), kCircuitSchematic);
    document_->circuit.window = window_.get();
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    ShowMessage("E", kCannotReadFileId, path);
    return false;
  }
  path_ = path;
  window_ = std::make_unique<HeadlessBatchWindow>(ActiveCircuitTitle(), kCircuitText);
  circuit_ = std::make_unique<Circuit>();
  circuit_->kind = kCircuitText;
  circuit_->filePath = path;  // its libraries and include files are looked for beside it
  circuit_->textArea = text.str();
  circuit_->window = window_.get();
  return true;
}

Circuit* HeadlessBatchHost::ActiveCircuit() const {
  return document_ != nullptr ? &document_->circuit : circuit_.get();
}

void HeadlessBatchHost::CloseCircuit() {
  circuit_.reset();
  document_.reset();
  window_.reset();
  path_.clear();
}

void HeadlessBatchHost::RunAnalysis(int kind, int runDataMode, BatchAnalysisFigures& figures) {
  figures.runStart = Now();
  figures.runEnd = figures.runStart;
  last_analysis_built_ = false;
  last_analysis_kind_ = kind;
  Circuit* const circuit = ActiveCircuit();
  if (circuit == nullptr) return;
  if (kind != kKindTransient && kind != kKindAc && kind != kKindDc) {
    ShowMessage("dE", window_.get(), kAnalysisNotBuiltId);
    return;
  }
  // A schematic's limits and rows are the ones its file holds; the analysis statements of a
  // text circuit set them.
  AnalysisData data;
  data.circuitPath = path_;
  data.schematic = document_ != nullptr;
  // The batch works on a copy of the schematic's settings: its run-data mode must not change
  // the circuit it read.
  if (document_ != nullptr) data.Setups() = document_->analyses;
  // The analysis, its build and its library searches show on the batch's status.
  AnalysisSession session(*circuit, data, RunEvents(), &Status());
  if (AnalysesOpenInProgram()) SetProgramAnalysisSession(&session);
  std::string numeric_output_path;
  if (session.Start(kind)) {
    ApplyBatchRunDataMode(data.Setups().kinds[static_cast<size_t>(kind)], runDataMode);
    AnalysisRunResults results(data);
    results.KeepSolutions(false);
    const int result = session.Run(results);
    last_analysis_built_ = true;
    // A failure the run has not shown itself goes to the log, as the plot window shows it: a run
    // that ends early must say why.
    if (result != kOk && result != kErrorReported && result != kErrorStoppedByUser) {
      ShowMessage("dE", window_.get(), MessageIdForFailure(result));
    }
    figures.analogNodes = static_cast<uint32_t>(CircuitBuild(*circuit).analogNodeCount);
    const TransientLoop& loop = session.Loop();
    if (kind == kKindAc) {
      figures.totalSolutions = static_cast<uint64_t>(session.Driver().acMemory.points);
    } else {
      figures.totalIterations = static_cast<uint64_t>(loop.totalIterations);
      figures.rejectedSolutions = static_cast<uint64_t>(loop.rejections);
      figures.totalSolutions = static_cast<uint64_t>(loop.solvedPoints);
    }
    numeric_output_path = session.NumericOutputPath();
  }
  session.End(true);
  // A text circuit's .TF and .SENS are computed at the operating point after its transient
  // analysis, and their results follow that analysis's numeric output.
  if (kind == kKindTransient && document_ == nullptr && !numeric_output_path.empty()) {
    const std::string text = SmallSignalOutputText(*circuit, session.Settings(), &Status());
    if (const int error = AppendToNumericOutput(numeric_output_path, text); error != kOk) {
      ShowMessage("dE", window_.get(), error);
    }
  }
  figures.runEnd = Now();
}

std::string BatchSpiceNetlistPath(const std::string& circuitPath) {
  std::string path = circuitPath;
  ReplaceExtension(path, "CKT");
  std::string stem = path;
  CutExtension(stem);
  // A name is free when no file answers to it in any case (the file lookups find names
  // case-insensitively, so amp.CKT would open the user's amp.ckt).
  const auto taken = [&circuitPath](const std::string& name) {
    return EqualsNoCase(name, circuitPath) || std::filesystem::exists(ResolveCaseInsensitive(name));
  };
  if (!taken(path)) return path;
  for (int number = 1; number < 1000; ++number) {
    path = stem + (number == 1 ? std::string("_SPICE") : "_SPICE" + std::to_string(number)) + ".CKT";
    if (!taken(path)) return path;
  }
  return {};
}

void HeadlessBatchHost::WriteSpiceNetlist() {
  Circuit* const circuit = ActiveCircuit();
  if (circuit == nullptr) return;
  const std::string path = BatchSpiceNetlistPath(path_);
  lastSpiceNetlistPath_ = path;
  if (path.empty()) {
    ShowMessage("PE", window_.get(), kErrorCannotAccess);
    return;
  }
  const std::string title = ActiveCircuitTitle();
  // The export's flattening shows on the batch's status.
  if (document_ != nullptr) {
    ExportDocumentToSpice(*document_, SpiceExportSettings.analyses, path, title, &Status());
  } else {
    ExportTextCircuitToSpice(*circuit, SpiceExportSettings.analyses, path, title, &Status());
  }
}

void HeadlessBatchHost::PrintCircuit() { ShowMessage("dE", window_.get(), kPrintingNeedsWindowsId); }
void HeadlessBatchHost::PrintAnalysis() { ShowMessage("dE", window_.get(), kPrintingNeedsWindowsId); }

double HeadlessBatchHost::Now() { return NowSeconds(); }
