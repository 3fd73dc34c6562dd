#include "plots/analysis_session.h"

#include "expr/expr_math_fault.h"

#include <cctype>
#include <vector>

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/text_lines.h"
#include "engine/analysis_limits.h"
#include "engine/run_inputs.h"
#include "engine/simulation_options.h"
#include "netlist/analysis_settings_target.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_analysis_statements.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_writer.h"
#include "plots/analysis_data.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "plots/circuit_plot_names.h"
#include "plots/open_analysis.h"
#include "plots/spice_export_analyses.h"
#include "plots/state/state_variables_file.h"

AnalysisSession::AnalysisSession(Circuit& circuit, AnalysisData& data, AnalysisSessionEvents* events,
                                 RunStatus* status)
    : circuit_(circuit),
      data_(data),
      events_(events != nullptr ? events : &default_events_),
      driver_(circuit, status),
      settings_(data.Setups()) {
  data_.UseSessionDriver(&driver_);
}

AnalysisSession::~AnalysisSession() {
  if (ProgramAnalysisSession() == this) SetProgramAnalysisSession(nullptr);
  if (data_.SessionDriver() == &driver_) data_.UseSessionDriver(nullptr);
}

bool AnalysisSession::Start(int kind, bool probe) {
  if (set_up_) return false;
  kind_ = kind;
  failure_ = AnalysisFailure();
  events_->Starting(kind);
  AnalysisKindSetup& setup = data_.Setups().kinds[static_cast<size_t>(kind)];
  // A schematic file without waveform rows runs with the rows a new schematic has; a text
  // circuit's rows are the ones its .PRINT and .PLOT statements write while it is built.
  if (data_.schematic) EnsureDefaultWaveformRows(setup, kind);
  // An AC run whose state variables start at zero always starts from an operating point (the
  // Limits dialog ticks and locks the box then): a file whose AC limits were never set there, run
  // from a window or from a batch, computes and reports it the same way.
  if (kind == kKindAc && StateVariablesMode(setup.options) == kStateVariablesZero) {
    setup.options |= kLimitsOperatingPoint;
  }
  SetCircuitAnalysisSettings(circuit_, data_.schematic ? nullptr : &settings_);
  // Floating-point flags raised before the build (by the windows around it) are not its faults.
  ClearStaleFaults();
  // A text circuit's parts serve its build: the run reads its devices, and the names the plots
  // bind come from the build's tables and the built parts' instances.
  driver_.releaseTextParts = true;
  driver_.RunAnalysis(kind, probe);
  SetCircuitAnalysisSettings(circuit_, nullptr);
  if (driver_.BuildError != kOk || driver_.Engine() == nullptr) {
    failure_.kind = kind;
    failure_.buildError = driver_.BuildError;
    failure_.place = driver_.errorPlace;
    events_->Failed(failure_);
    return false;
  }
  set_up_ = true;
  SetDefaultRowExpressions(setup, kind, circuit_);
  NameSolution(data_, circuit_, driver_.Context());
  events_->Started(kind, driver_.WindowsHidden);
  return true;
}

int AnalysisSession::Run(AnalysisRunResults& results, const AnalysisRunRequest& request) {
  if (!set_up_) return kErrorReported;
  std::unique_ptr<AnalysisNumericOutput> numeric_output;
  if (request.numericOutput) {
    // The numeric output lies beside the circuit, with its model warnings and node names.
    NumericOutputSource source = CircuitNumericOutputSource(circuit_, data_.circuitPath);
    source.title = request.title;
    source.path = request.numericOutputPath;
    source.delimiter = request.delimiter;
    numeric_output = std::make_unique<AnalysisNumericOutput>(data_, std::move(source));
  }
  // The state variables are read from and written to the circuit's state-variables file.
  StateVariablesFile state_file(driver_.Context(), StateVariablesFileName(data_.circuitPath));
  RunInputs inputs = RunInputsOf(data_.Setups(), kind_);
  inputs.stateVariables = &state_file;
  if (request.status != nullptr) inputs.status = request.status;
  if (request.adjustInputs) request.adjustInputs(inputs);
  results.SetNumericOutput(numeric_output.get());
  results.SetSessionEvents(events_);
  loop_.emplace();
  const int result = driver_.RunSetUpAnalysis(inputs, results, *loop_);
  results.SetSessionEvents(nullptr);
  results.SetNumericOutput(nullptr);
  if (numeric_output != nullptr) numeric_output_path_ = numeric_output->Path();
  return result;
}

void AnalysisSession::End(bool final) {
  if (!set_up_) return;
  AnalysisEnd end;
  end.kind = kind_;
  end.final = final;
  end.windowsArranged = driver_.WindowsHidden;
  // A text circuit keeps the limits and rows it ran with as its analysis statements; the built
  // circuit names the nodes and parts they write.
  if (!final && !data_.schematic) {
    driver_.InContext([&] {
      circuit_.textArea = RewriteAnalysisStatements(circuit_, circuit_.textArea, data_.Setups(), kind_,
                                                     driver_.Context().options.WIDTH);
    });
    end.statementsRewritten = true;
  }
  data_.ClearGraphs();
  driver_.EndAnalysis(final);
  set_up_ = false;
  events_->Ended(end);
}

// ---- A text circuit's analysis statements

namespace {

std::string UpperTrimmed(const std::string& line) {
  size_t start = 0;
  while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start])) != 0) ++start;
  std::string text = line.substr(start);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The first two words of a statement line (blanks, commas and parentheses part them).
std::pair<std::string, std::string> FirstTwoWords(const std::string& upper) {
  std::string words[2];
  size_t i = 0;
  for (std::string& word : words) {
    while (i < upper.size() && (std::isspace(static_cast<unsigned char>(upper[i])) != 0 || upper[i] == ',' ||
                                upper[i] == '(' || upper[i] == ')')) {
      ++i;
    }
    while (i < upper.size() && std::isspace(static_cast<unsigned char>(upper[i])) == 0 && upper[i] != ',' &&
           upper[i] != '(' && upper[i] != ')') {
      word += upper[i++];
    }
  }
  return {words[0], words[1]};
}

bool NamesKind(const std::string& name, int kind) {
  switch (kind) {
    case kKindTransient:
      return name == "TRAN";
    case kKindAc:
      return name == "AC" || name == "NOISE";
    case kKindDc:
      return name == "DC";
    default:
      return false;
  }
}

// Whether a statement is one the kind's analysis writes anew.
bool ReplacedStatement(const std::string& first, const std::string& second, int kind) {
  if (first == ".TEMP") return true;
  if (first == ".TRAN") return kind == kKindTransient;
  if (first == ".AC" || first == ".NOISE") return kind == kKindAc;
  if (first == ".DC") return kind == kKindDc;
  if (first == ".PLOT" || first == ".PRINT") return NamesKind(second, kind);
  return false;
}


bool RangeGiven(const std::string& range) {
  std::string upper = UpperTrimmed(range);
  return !upper.empty() && upper != "AUTO" && upper != "N/A";
}

}  // namespace

std::string RewriteAnalysisStatements(Circuit& circuit, const std::string& text, const AnalysisSetups& setups,
                                      int kind, int option_width) {
  if (kind < 0 || kind >= kAnalysisKindCount) return text;
  // The text's lines, with the line break it uses.
  const bool crlf = text.find("\r\n") != std::string::npos;
  std::vector<std::string> lines;
  AppendTextLines(lines, text);
  // The statements to replace, with their continuation lines; comment lines among them stay.
  std::vector<bool> dropped(lines.size(), false);
  size_t insert_at = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string upper = UpperTrimmed(lines[i]);
    if (upper.empty() || upper[0] != '.') continue;
    const auto [first, second] = FirstTwoWords(upper);
    if (first == ".END") {
      insert_at = i;
      break;
    }
    if (!ReplacedStatement(first, second, kind)) continue;
    dropped[i] = true;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const std::string next = UpperTrimmed(lines[j]);
      if (!next.empty() && next[0] == '*') continue;
      if (next.empty() || next[0] != '+') break;
      dropped[j] = true;
    }
  }

  // The new statements, written from the limits and rows.
  const SpiceExportAnalyses analyses = SpiceAnalysesFromSetups(setups);
  SpiceWriter writer(circuit, CircuitDefinitions(circuit), analyses);
  writer.optionWidth = option_width;  // the statements break where an export's would
  const SpiceAnalysisSettings& settings = analyses.kinds[static_cast<size_t>(kind)];
  std::vector<std::string> added;
  if (kind == kKindTransient) AppendTextLines(added, WriteTranStatement(settings));
  if (kind == kKindAc) {
    AppendTextLines(added, WriteAcStatement(settings));
    if (UsesNoiseOutputs(analyses)) {
      // A .NOISE statement is written in the PSpice form; the user's export dialect is put back
      // after it.
      const int export_dialect = SpiceExportSettings.SpiceDialect;
      SpiceExportSettings.SpiceDialect = kSpiceDialectPSpice;
      AppendTextLines(added, WriteNoiseStatement(writer));
      SpiceExportSettings.SpiceDialect = export_dialect;
    }
  }
  if (kind == kKindDc) AppendTextLines(added, WriteDcStatement(writer));
  std::string temperature = settings.limits[static_cast<size_t>(LimitsTemperatureField(kind))];
  if (temperature.empty()) temperature = "27";
  AppendTextLines(added, FormatTempStatement(settings.temperatureType == 1, temperature));
  const bool pspice = SpiceDialectHasNames();
  for (char group = '1'; group <= '9'; ++group) {
    std::string plot = WritePrintPlotLines(writer, kind, pspice, false, false, group);
    if (plot.empty()) continue;
    while (!plot.empty() && plot.back() == '\n') plot.pop_back();
    // The Y range of the group's last row follows as "low,high".
    std::string range;
    for (const SpiceOutputRow& row : settings.rows) {
      if (!row.xExpression.empty() && row.plotGroup == group) range = row.yRange;
    }
    if (RangeGiven(range)) {
      const size_t comma = range.find(',');
      const std::string high = range.substr(0, comma);
      const std::string low = comma == std::string::npos ? "0" : range.substr(comma + 1);
      plot += " " + low + "," + high;
    }
    AppendTextLines(added, plot);
  }
  for (char group = '0'; group <= '9'; ++group) AppendTextLines(added, WritePrintPlotLines(writer, kind, pspice, false, true, group));

  std::vector<std::string> result;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == insert_at) result.insert(result.end(), added.begin(), added.end());
    if (!dropped[i]) result.push_back(lines[i]);
  }
  if (insert_at == lines.size()) result.insert(result.end(), added.begin(), added.end());
  std::string out;
  const char* const line_break = crlf ? "\r\n" : "\n";
  for (size_t i = 0; i < result.size(); ++i) {
    out += result[i];
    if (i + 1 < result.size() || (!text.empty() && text.back() == '\n')) out += line_break;
  }
  return out;
}
