// The Monte Carlo state of the running analysis, its run count and activation, the Gauss table
// and the drawing of one random value.
#include "netlist/monte_carlo.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_codes.h"
#include "core/number_parse.h"
#include "core/random_generator.h"
#include "core/show_message.h"
#include "engine/run_context.h"
#include "expr/expr_classes.h"
#include "expr/expr_collapse_signs.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_name_binding.h"
#include "expr/expr_opcodes.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/netlist_build_state.h"

namespace {

// Room the table is allocated with; kGaussTableLimit of it are used.
constexpr size_t kGaussTableAllocated = 2013;
// The stored values run over 101 steps of 0.06 from 7.00 to 13.00: z + 10 for z in -3..3.
constexpr double kGaussStart = 6.94;
constexpr double kGaussStep = 0.06;
constexpr int kGaussSteps = 101;
constexpr double kGaussOffset = 10.0;
// Copies of a value per unit of the standard normal density: 48 at z = 0, 1 at z = +-3.
constexpr double kGaussCopiesScale = 120.0 * 0.3989422804014326;

// The option SD when the options were never loaded (its default).
constexpr double kDefaultSd = 2.58;

// A Report When expression: the running kind's analysis bit with the performance bit, over
// analog and five-state names.
constexpr uint32_t kReportWhenClasses = kExprClassAnalog | kExprClassFiveState;

// The uniform number a value is drawn with: a fresh one, or the run's LOT or DEV number.
double UniformFor(const MonteCarloState& state, int index, bool dev) {
  if (index < 0 || index >= static_cast<int>(state.lot.size())) return NextRandomUniform();
  return dev ? state.dev[static_cast<size_t>(index)] : state.lot[static_cast<size_t>(index)];
}

// A Gauss deviate within +-3 from the table; 0 when the table was never built.
double GaussDeviate(const MonteCarloState& state, double u) {
  const std::vector<double>& table = state.gaussTable;
  if (table.empty()) return 0.0;
  int k = static_cast<int>(static_cast<double>(table.size()) * u);
  k = std::clamp(k, 1, static_cast<int>(table.size()));
  return table[static_cast<size_t>(k - 1)] - kGaussOffset;
}

// Compiles the Report When text for the running kind. 0 or 15055 (reported).
int CompileReportWhen(MonteCarloState& state, ExprContext& context, const MonteCarloOptions& options,
                      int analysis_kind, MessageWindow* window, NetlistDefinitions* defs) {
  std::string text = options.reportWhen;
  CollapseSigns(text);
  if (defs != nullptr) {
    std::string expanded;
    if (ExpandDefines(*defs, kCircuitScope, text, expanded) != kOk) return kErrorReported;
    text = std::move(expanded);
  }
  ExprParse request;
  InitExprParse(request, text, &state.reportWhen, (1u << analysis_kind) | kExprInPerformance, kReportWhenClasses,
                context);
  request.owner = window;
  const int error = CompileExpression(request);
  if (error == kErrorOutOfMemory) ShowMessage("dE", window, kErrorOutOfMemory);
  if (error != kOk) {
    FreeCompiledExpr(state.reportWhen);
    return kErrorReported;
  }
  // The plotted waveforms it names read their stored values: each run of ops that is a plotted
  // graph's expression becomes one stored-waveform op (the binder the analysis's plot data set on
  // the run's context finds them).
  if (const StoredWaveformBinder* binder = context.storedWaveforms) {
    binder->BindStoredWaveforms(state.reportWhen, kOpStoredWaveform);
  }
  return kOk;
}

}  // namespace

int BuildGaussTable(MonteCarloState& state) {
  std::vector<double>& table = state.gaussTable;
  table.clear();
  double stored = kGaussStart;
  for (int step = 0; step < kGaussSteps; ++step) {
    stored += kGaussStep;
    const double z = stored - kGaussOffset;
    const int copies = static_cast<int>(std::floor(kGaussCopiesScale * std::exp(-z * z / 2) + 0.5));
    for (int i = 0; i < copies; ++i) {
      if (static_cast<int>(table.size()) >= kGaussTableLimit) return kErrorMonteCarloPopulation;
      table.push_back(stored);
    }
  }
  return kOk;
}

double MonteCarloValue(const MonteCarloState& state, double sd_option, double nominal, double tolerance,
                       int distribution, int index, bool dev) {
  const double u = UniformFor(state, index, dev);
  uint32_t kind = static_cast<uint32_t>(distribution) & kMonteCarloDistributionMask;
  if (kind == 0) kind = state.distribution;
  switch (kind) {
    case kMonteCarloUniform:
      return nominal + (2 * u - 1) * tolerance;
    case kMonteCarloWorstCase:
      return u > 0.5 ? nominal - tolerance : nominal + tolerance;
    default: {
      // The tolerance spans SD standard deviations.
      const double sd = sd_option > 0 ? sd_option : kDefaultSd;
      return nominal + GaussDeviate(state, u) * tolerance / sd;
    }
  }
}

int CountAnalysisRuns(MonteCarloState& state, RunContext& run, MonteCarloOptions& options, int analysis_kind,
                      bool probe, bool stepping_active, int stepping_runs, MessageWindow* window,
                      NetlistDefinitions* defs, bool compile_report_when) {
  FreeCompiledExpr(state.reportWhen);
  if (probe) {
    state.runCount = 1;
    return kOk;
  }
  if (stepping_active) {
    state.runCount = std::max(stepping_runs, 1);
    return kOk;
  }
  if ((options.options & kMonteCarloOn) == 0) {
    state.runCount = 1;
    return kOk;
  }
  const int32_t runs = ParseInt(options.runs);
  state.runCount = std::clamp(runs, 1, kMonteCarloRunLimit);
  if (state.runCount != runs) options.runs = std::to_string(state.runCount);
  return compile_report_when ? CompileMonteCarloReportWhen(state, run, options, analysis_kind, window, defs) : kOk;
}

int CompileMonteCarloReportWhen(MonteCarloState& state, RunContext& run, const MonteCarloOptions& options,
                                int analysis_kind, MessageWindow* window, NetlistDefinitions* defs) {
  FreeCompiledExpr(state.reportWhen);
  if (state.runCount < 2 || (options.options & kMonteCarloOn) == 0 || options.reportWhen.empty()) return kOk;
  if (CompileReportWhen(state, run.expr, options, analysis_kind, window, defs) != kOk) {
    run.control.fatalError = 1;
    // Reopening the Monte Carlo Options dialog (outside a batch run) belongs to the analysis
    // window, which reads the fatal run error.
    return kErrorReported;
  }
  return kOk;
}

int InitMonteCarlo(MonteCarloState& state, MonteCarloOptions& options, bool stepping_active, bool first_temperature,
                   MessageWindow* window) {
  if ((options.options & kMonteCarloOn) != 0 && stepping_active && first_temperature &&
      ParseInt(options.runs) > 1) {
    ShowMessage("dE", window, kErrorMonteCarloOffWhileStepping);
    options.options &= ~kMonteCarloOn;
  }
  state.active = state.runCount > 1 && !stepping_active && (options.options & kMonteCarloOn) != 0;
  // A word without a distribution (Monte Carlo switched on without choosing one) draws as a
  // circuit file read gives it: Gauss.
  state.distribution = options.options & kMonteCarloDistributionMask;
  if (state.distribution == 0) state.distribution = kMonteCarloGauss;
  if (!state.active) return kOk;
  try {
    state.gaussTable.reserve(kGaussTableAllocated);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return BuildGaussTable(state);
}

void FreeMonteCarloReportExpr(MonteCarloState& state) { FreeCompiledExpr(state.reportWhen); }

void FreeMonteCarloTable(MonteCarloState& state) { std::vector<double>().swap(state.gaussTable); }
