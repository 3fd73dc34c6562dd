// Waveforms imported into plotted expressions (IMPORT, WaveformX, WaveformY): the calls are cut
// out of a graph's expression when it is compiled, each read from its file before every run, and
// interpolated at the main variable at every point of the run, where the expression reads it.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_format.h"
#include "engine/analysis_limits.h"
#include "engine/analysis_stepping.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_compiler.h"
#include "expr/expr_parse_request.h"
#include "models/source_waveforms.h"
#include "models/user_waveform_file.h"
#include "plots/analysis_data.h"
#include "plots/numeric_output.h"
#include "plots/plot_expression_parse.h"

namespace {

// The names the main column may have in an import file, the short one last.
std::vector<std::string> ImportMainNames(int kind, const AnalysisSetups& setups) {
  if (kind == kKindTransient) return {"TIME", "T"};
  if (kind == kKindAc) return {"FREQUENCY", "FREQ", "F"};
  const std::string& source = setups.kinds[kKindDc].limits[kDcVariable1Name];
  return {"V(" + source + ")"};
}

std::string UpperImportName(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

bool SameImport(const ImportRecord& a, const ImportRecord& b) {
  return a.function == b.function && EqualsNoCase(a.fileName, b.fileName) && EqualsNoCase(a.name, b.name);
}

}  // namespace

int AnalysisData::ParseImportExpression(PlotGraph& graph, std::string& text, int axis, int row_index) {
  auto& slot = graph.imports[static_cast<size_t>(axis)];
  slot.reset();
  if (FindImportCall(text, true) == std::string::npos) return kOk;
  const std::string written = text;
  auto records = std::make_shared<std::vector<ImportRecord>>();
  std::string argument;
  const int refused = ParseImportCalls(text, *records, argument);
  if (refused != kOk) {
    const std::string shown = argument.empty() ? written : argument;
    const MessageArg args[] = {shown};
    ReportRunErrorEx(Run(), kLocateWaveformRow, row_index, written, refused, args);
    return kErrorReported;
  }
  if (records->empty()) return kOk;
  if (records->front().function == kImportFunction) {
    // IMPORT reads against the run's main variable, which the X axis must show.
    if (axis == 0) return kOk;
    if (kind_ == kKindTransient && !EqualsNoCase(graph.xText, "T")) {
      ReportRunError(Run(), kLocateWaveformRow, row_index, written, kImportNeedsTId);
      return kErrorReported;
    }
    if (kind_ == kKindAc && !EqualsNoCase(graph.xText, "F")) {
      ReportRunError(Run(), kLocateWaveformRow, row_index, written, kImportNeedsFId);
      return kErrorReported;
    }
  }
  slot = records;
  return kOk;
}

// Whether the axis imports a digital quantity: its first import names one (D(node), say) that
// compiles in the circuit. The graph then plots the imported states as a digital waveform.
bool AnalysisData::ImportsDigitalQuantity(const PlotGraph& graph, int axis) {
  const auto& records = graph.imports[static_cast<size_t>(axis)];
  if (records == nullptr || records->empty() || records->front().function != kImportFunction) return false;
  CRPNHeader named;
  ExprParse request;
  InitExprParse(request, records->front().name, &named, (1u << kind_) | kPlotMask, kPlotExpressionClasses,
                Run().expr);
  request.quiet = 1;
  const bool digital = CompileExpression(request) == kOk && (named.featureFlags & kExprFlagDigital) != 0;
  FreeCompiledExpr(named);
  return digital;
}

namespace {

// What the scan of a run's imports reads every file with.
struct ImportScan {
  std::vector<std::string> mainNames;  // the names of the main column, the short one last
  ImportRunMatch match;                // the block of an IMPORT file that belongs to the run
  std::string beingWritten;            // the numeric output file of the analysis
  std::filesystem::path circuitFolder;
  std::vector<const ImportRecord*> read;  // the records read so far in this scan
};

// Fills one import record of a graph's axis for the run: it takes over the points of a record
// of the same file and name read already; else it reads them from the user waveform file
// (WaveformX, WaveformY) or from the file that IMPORT names. 0, or kErrorReported after the
// error was shown.
int ImportFileScan(AnalysisData& data, ImportScan& scan, const PlotGraph& graph, int axis, ImportRecord& record) {
  record.points.clear();
  record.searchIndex = 0;
  record.lastX = 0.0;
  record.result = Complex{};
  // A file and name read already for another graph is taken over.
  const auto same =
      std::find_if(scan.read.begin(), scan.read.end(), [&](const ImportRecord* r) { return SameImport(*r, record); });
  if (same != scan.read.end()) {
    record.points = (*same)->points;
    record.ascending = (*same)->ascending;
    return kOk;
  }
  const int row = graph.sourceRow;
  const std::string& text = axis == 0 ? graph.xText : graph.yText;
  if (record.function != kImportFunction) {
    // A waveform of a user waveform file, against the run's short main name.
    UserSourceRows rows;
    const int result = ReadUserFileWaveform(UserFilePath(record.fileName), record.name, scan.mainNames.back(), nullptr, rows);
    if (result != kOk) {
      if (result != kErrorReported) ShowMessage("E", result);
      return kErrorReported;
    }
    for (size_t i = 0; i < rows.xValues.size() && i < rows.rowValues.size(); ++i) {
      const Complex& v = rows.rowValues[i];
      const double x = rows.xValues[i];
      record.points.push_back(ImportPoint{x, record.function == kWaveformXFunction ? x : v.re,
                                          record.function == kWaveformXFunction ? 0.0 : v.im});
      if (i > 0 && x < rows.xValues[i - 1]) record.ascending = false;
    }
    scan.read.push_back(&record);
    return kOk;
  }
  std::filesystem::path path(record.fileName);
  if (path.is_relative() && !scan.circuitFolder.empty() && std::filesystem::exists(scan.circuitFolder / path)) {
    path = scan.circuitFolder / path;
  }
  if (EqualsNoCase(path.lexically_normal().string(), std::filesystem::path(scan.beingWritten).lexically_normal().string())) {
    ReportRunError(data.Run(), kLocateWaveformRow, row, text, kImportBeingWrittenId);
    return kErrorReported;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const MessageArg args[] = {record.fileName};
    ReportRunErrorEx(data.Run(), kLocateWaveformRow, row, text, kImportCannotOpenId, args);
    return kErrorReported;
  }
  const int result = ReadImportColumns(in, scan.mainNames, scan.match, graph.digital, record);
  if (result == kImportNotFoundId) {
    const MessageArg args[] = {scan.mainNames.back(), record.name, record.fileName};
    ReportRunErrorEx(data.Run(), kLocateWaveformRow, row, text, result, args);
    return kErrorReported;
  }
  if (result == kImportNoBlockId) {
    const std::string legend = StrSprintf("Temperature = %g", data.Temperature());
    const MessageArg args[] = {legend, record.name, record.fileName};
    ReportRunErrorEx(data.Run(), kLocateWaveformRow, row, text, result, args);
    return kErrorReported;
  }
  if (result != kOk) {
    ShowMessage("E", result);
    return kErrorReported;
  }
  scan.read.push_back(&record);
  return kOk;
}

}  // namespace

int AnalysisData::ScanImportsForRun() {
  ImportScan scan;
  scan.mainNames = ImportMainNames(kind_, Setups());
  scan.match.temperature = temperature_;
  scan.match.runNumber = run_counter_;
  scan.match.unheadedFirstBlock = true;
  const AnalysisStepping& stepping = Setups().kinds[static_cast<size_t>(kind_)].stepping;
  for (size_t i = 0; i < 5 && i < stepping.entries.size(); ++i) {
    if ((stepping.entries[i].flags & kStepOn) == 0) continue;
    scan.match.stepping = true;
    scan.match.steps.emplace_back(UpperImportName(stepping.entries[i].name), step_values_[i]);
  }
  scan.beingWritten = NumericOutputFileName(circuitPath, kind_);
  scan.circuitFolder = std::filesystem::path(circuitPath).parent_path();
  for (PlotGraph& graph : graphs_) {
    for (int axis = 0; axis < 2; ++axis) {
      const auto& records = graph.imports[static_cast<size_t>(axis)];
      if (records == nullptr) continue;
      for (ImportRecord& record : *records) {
        if (const int result = ImportFileScan(*this, scan, graph, axis, record); result != kOk) return result;
      }
    }
  }
  return kOk;
}

void AnalysisData::InterpolateImports(PlotGraph& graph, int axis) {
  const auto& records = graph.imports[static_cast<size_t>(axis)];
  if (records == nullptr) return;
  for (ImportRecord& record : *records) InterpolateImportedData(record, SweepValue(), graph.digital);
}

std::vector<double> AnalysisData::ImportStopTimes() const {
  std::vector<double> times;
  if (kind_ != kKindTransient) return times;
  for (const PlotGraph& graph : graphs_) {
    if (!graph.digital) continue;
    for (const auto& records : graph.imports) {
      if (records == nullptr) continue;
      for (const ImportRecord& record : *records) {
        for (const ImportPoint& point : record.points) times.push_back(point.main);
      }
    }
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}
