/*
 * Writes an analysis's text output in the order the run produces it. OpenNumericOutput resets the
 * run counter, BeginRun starts each run, OperatingPointFound and EndRun add that run's text, and
 * EndAnalysis adds the closing lines and closes the file. The heading of a run is written late:
 * code with something to print first calls WriteNumericOutput, which writes it at most once per
 * run, guarded by run_started_. file_.tables is the shared switch for value tables; a failed open,
 * header or table write clears it, while reports and warnings need only an open file.
 */
#include "plots/analysis_numeric_output.h"

#include <algorithm>
#include <string>

#include "core/file_names.h"
#include "core/number_format.h"
#include "engine/analysis_limits.h"
#include "engine/digital_run.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/definitions_context.h"
#include "core/error_codes.h"
#include "netlist/model_statement.h"
#include "netlist/monte_carlo_failure_report.h"
#include "netlist/netlist_build_state.h"
#include "plots/analysis_data.h"
#include "plots/numeric_output_tables.h"
#include "plots/operating_point_report.h"

namespace {

constexpr int kDefaultLineWidth = 80;
// The operating-point report's numbers: two decimals with engineering suffixes.
constexpr int kReportDigits = 2;

// A legend number: two decimals with a suffix, the trailing blank removed.
std::string FormatLegendNumber(double value) {
  std::string text = FormatNumber(value, 2, 0, kFormatLowerSuffix | kFormatTrimExponent);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The method names of the two DC sweep variables, by the method code divided by 4096.
constexpr const char* kVariable1Methods[] = {"Auto", "Linear", "Log", "List"};
constexpr const char* kVariable2Methods[] = {"None", "Linear", "Log", "List"};
constexpr int kDcMethodUnit = 4096;

// Integer division gives the index and the mask keeps it within the four names: code 8192 gives 2,
// "Log", while code 0 gives "Auto" for variable 1 but "None" for variable 2.
const char* DcMethodName(const char* const (&names)[4], int code) { return names[(code / kDcMethodUnit) & 3]; }

}  // namespace

// The data is held by reference, and the source's definitions and node names by plain pointer, so
// all of them must outlive this object.
AnalysisNumericOutput::AnalysisNumericOutput(AnalysisData& data, NumericOutputSource source)
    : data_(data), source_(std::move(source)) {}

int AnalysisNumericOutput::LineWidth() const {
  // A WIDTH of zero or less falls back to 80 columns.
  const int32_t width = data_.Run().options.WIDTH;
  return width > 0 ? width : kDefaultLineWidth;
}

int AnalysisNumericOutput::OpenNumericOutput(int analysis_kind) {
  kind_ = analysis_kind;
  run_ = 0;
  run_started_ = false;
  const int error = source_.path.empty() ? file_.Open(source_.circuitPath, analysis_kind) : file_.OpenFile(source_.path);
  file_.tables = error == 0;
  return error;
}

void AnalysisNumericOutput::BeginRun(double temperature) {
  // Counting starts from the 0 set at opening, so the first run is 1; WriteNumericOutput uses the
  // number both to choose the header and as the printed case.
  ++run_;
  temperature_ = temperature;
  run_started_ = false;
}

void AnalysisNumericOutput::WriteNumericOutput(bool operating_point) {
  // A second call in the same run does nothing, so each writer can ask for the heading without
  // knowing whether another already did.
  if (run_started_ || !file_.IsOpen()) return;
  const bool warnings = source_.definitions != nullptr && !source_.definitions->modelWarnings.empty();
  const bool tables = file_.tables && data_.SomeRowPrints();
  // run_started_ stays false here, so a later call in the same run that passes true can still
  // write the heading.
  if (!tables && !operating_point && !warnings) return;
  run_started_ = true;
  if (run_ <= 1) {
    NumericOutputHeader header;
    header.analysisKind = kind_;
    header.setup = &data_.Setups().kinds[static_cast<size_t>(kind_)];
    if (kind_ == kKindDc) {
      header.dcVariable1Method = DcMethodName(kVariable1Methods, data_.Setups().dcSweepMethods[0]);
      header.dcVariable2Method = DcMethodName(kVariable2Methods, data_.Setups().dcSweepMethods[1]);
    }
    // Static empty lists give the references below something lasting to bind to when there are no
    // definitions.
    static const std::vector<ModelWarning> kNoWarnings;
    static const std::vector<ModelStatement> kNoStatements;
    const auto& model_warnings = source_.definitions != nullptr ? source_.definitions->modelWarnings : kNoWarnings;
    const auto& statements = source_.definitions != nullptr ? source_.definitions->modelStatements : kNoStatements;
    const std::string name = PathFileTitle(source_.circuitPath) + PathExtension(source_.circuitPath);
    // A failed header write stops the tables, and since run_started_ is already set, it is not
    // tried again in this run.
    if (file_.WriteHeader(source_.title, name, LineWidth(), header, model_warnings, statements) != 0) {
      file_.tables = false;
    }
    return;
  }
  file_.WriteRunLine("Temperature = " + FormatLegendNumber(temperature_) + " Case= " + std::to_string(run_), LineWidth());
}

void AnalysisNumericOutput::OperatingPointFound(const EngineState& state) {
  if (!file_.IsOpen()) return;
  // Passing true forces the heading even when no waveform is marked for output, so the report
  // follows it.
  WriteNumericOutput(true);
  OperatingPointReportSetup setup;
  setup.lineWidth = LineWidth();
  setup.delimiter = source_.delimiter;
  setup.format.digits = kReportDigits;
  setup.analogNodeNames = source_.analogNodeNames;
  WriteOperatingPointReport(file_.Stream(), state, setup);
}

void AnalysisNumericOutput::EndRun(int result) {
  if (!file_.IsOpen()) return;
  WriteRunTables();
  // A run stopped by Esc or an error is not judged on its partial waveforms.
  if (result == kOk) ReportMonteCarloFailure();
}

void AnalysisNumericOutput::ReportMonteCarloFailure() {
  // Without graphs, the Report When test below gets 0 as the newest point index.
  const StoreGraph* first = data_.Store().Graphs().empty() ? nullptr : &data_.Store().Graphs().front();
  // The Monte Carlo runs are the state of the build of the session's analysis.
  AnalysisRunDriver* const driver = data_.SessionDriver();
  if (driver == nullptr || !driver->AnalysisOpen()) return;
  NetlistBuildState& build = driver->Build();
  if (!MonteCarloReportWhenHolds(build, first != nullptr ? first->newestIndex : 0)) return;
  const std::string report = MonteCarloFailureReport(data_.Run(), build, data_.definitions,
                                                     data_.Setups().kinds[static_cast<size_t>(kind_)].monteCarlo.reportWhen);
  if (report.empty()) return;
  // Does nothing if the run's heading is already out; otherwise the failure report would stand
  // without one.
  WriteNumericOutput(true);
  file_.Stream().WriteText(report);
}

void AnalysisNumericOutput::WriteRunTables() {
  RunContext& run = data_.Run();
  // The digital timing checks' warnings of the run, before its tables.
  const std::string warnings = run.digital != nullptr ? run.digital->TakeWarnings() : std::string();
  // Timing warnings are written even when no row prints or the tables are switched off.
  if (!warnings.empty()) {
    WriteNumericOutput(true);
    file_.Stream().WriteText(warnings);
  }
  WriteNumericOutput(false);
  // The switch is read again because the header write just above may have cleared it.
  if (!file_.tables || !data_.SomeRowPrints()) return;
  NumericTableSetup setup;
  const LimitsFieldTexts& limits = data_.Setups().kinds[static_cast<size_t>(kind_)].limits;
  setup.points = EvaluateLimitsCount(run, kind_, limits, kind_ == kKindTransient ? kTransientPoints
                                                         : kind_ == kKindAc      ? kAcPoints
                                                                                 : kDcPoints);
  setup.delimiter = source_.delimiter;
  if (kind_ == kKindTransient) {
    setup.start = run.expr.values.tMin;
    setup.stop = run.expr.values.tMax;
  } else if (kind_ == kKindAc) {
    setup.start = run.expr.values.fMin;
    setup.stop = run.expr.values.fMax;
    // The AC step choice is a bit field within the options; only the value 2 gives a logarithmic
    // sweep.
    const uint32_t step = (data_.Setups().kinds[static_cast<size_t>(kind_)].options & kLimitsAcStepMask) >> kLimitsAcStepShift;
    setup.logSweep = step == 2;
  } else if (!data_.Store().Graphs().empty()) {
    // A DC sweep prints from the first to the last value of its first variable.
    WaveformStore& store = data_.Store();
    const int32_t last = store.Graphs().front().newestIndex;
    // Row 0 of the store holds the main variable; a negative first index is raised to 0 before the
    // lookup.
    setup.start = store.GetValue(0, std::max<int32_t>(0, store.RunFirstIndex(0, last)));
    setup.stop = store.GetValue(0, last);
  }
  // A failed table write also ends the tables of later runs, until OpenNumericOutput sets the
  // switch again.
  if (!WriteNumericOutputTables(file_.Stream(), data_, setup)) file_.tables = false;
}

int AnalysisNumericOutput::EndAnalysis(const std::vector<std::string>& nonConvergence) {
  if (file_.IsOpen() && source_.definitions != nullptr) {
    WriteModelTemperatureWarnings(file_.Stream(), source_.definitions->modelWarnings,
                                  source_.definitions->modelStatements);
  }
  if (file_.IsOpen() && !nonConvergence.empty()) {
    WriteNumericOutput(true);
    // The line goes through "%s", so a percent sign in its text is printed rather than read as a
    // format.
    for (const std::string& line : nonConvergence) file_.Stream().Printf("%s\n", line.c_str());
  }
  return file_.Close();
}
