/*
 * Estimates how strongly operating-point expressions depend on parameters, by finite differences.
 * One quiet analysis is built and solved for the nominal outputs; then each variable's present
 * value is read, scaled by kSensitivityFactor and solved again through a one-value stepping, and
 * the output difference is divided by the change. A row that gets no numbers carries a text such
 * as "error" or "N/A" instead. The default variable list comes from the names that can be stepped
 * in a built circuit, and the report relies on the rows keeping the order of the non-blank
 * outputs.
 */
#include "netlist/sensitivity.h"

#include <algorithm>
#include <optional>

#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "core/text_format.h"
#include "engine/analysis_stepping.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "expr/constant_expression.h"
#include "models/independent_source.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/define_table.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"
#include "netlist/parameter_stepping.h"
#include "netlist/quiet_operating_point.h"
#include "netlist/sim_model.h"
#include "netlist/steppable_names.h"

namespace {


// The value of a define without arguments, as a number (0 when it is none), an expression reading
// the values of the run's context.
std::optional<double> DefineValue(NetlistDefinitions& defs, const std::string& name, ExprContext& context) {
  for (int row = 0; row < defs.defines.RowCount(); ++row) {
    for (const DefineEntry& define : defs.defines.Row(row)) {
      // The first match in table order decides, ignoring case: if its text does not parse, the
      // search ends with no value instead of trying later rows.
      if (!define.IsFunction() && EqualsNoCase(define.name, name)) {
        int error = 0;
        const double value = ParseValueEx(define.value, &error, context);
        if (error != 0) return std::nullopt;
        return value;
      }
    }
  }
  return std::nullopt;
}

// Whether a resolved entry's model parameter is kept as its reciprocal.
bool KeptAsReciprocal(const StepEntry& entry) {
  // Entries without a model parameter leave here, since the parameter table may only be indexed
  // with a valid model type and row.
  if (entry.parameterIndex < 0 || !IsModelType(entry.modelType)) return false;
  return (ModelTypeOf(entry.modelType).params[entry.parameterIndex].flags & kParamReciprocal) != 0;
}

// The present value of the variable as the user writes it, from the built circuit. Nothing when
// it does not resolve (the stepping's message is shown).
std::optional<double> PresentValue(RunContext& context, NetlistBuildState& build, Circuit& circuit,
                                   const StepEntryTexts& texts, bool& reciprocal) {
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  StepEntry entry;
  if (ResolveStepEntry(context, build, entry, texts, defs, true) != kOk || !entry.resolved) return std::nullopt;
  // A define has no stored number in a device or model, so its text is evaluated; `reciprocal`
  // keeps the caller's false.
  if (entry.defineStepped) return DefineValue(defs, entry.name, context.expr);
  SteppingRun run;
  run.build = &build;
  // Applying the entry puts the old value in `saved`; the restore then undoes the change, so the
  // circuit is left as it was and the trial value does not matter.
  if (ApplyStepEntry(run, entry, kStepOpFirst, false) != kOk) return std::nullopt;
  const double saved = entry.saved;
  ApplyStepEntry(run, entry, kStepOpRestore, false);
  reciprocal = KeptAsReciprocal(entry);
  // A stored 0.01 reads as 100 to the user. A stored zero stays zero, which avoids the division
  // and makes the caller show "N/A".
  if (reciprocal) return saved == 0.0 ? 0.0 : 1.0 / saved;
  return saved;
}

// "%g", with a zero shown as "0" whatever its sign.
std::string SensitivityNumber(double value) { return StrSprintf("%g", value == 0.0 ? 0.0 : value); }

// The rows a variable gives when no number can: the same text in every column.
void FillRow(SensitivityRow& row, size_t outputs, const char* text) {
  row.sensitivity.assign(outputs, 0.0);
  row.relative.assign(outputs, 0.0);
  row.sensitivityText.assign(outputs, text);
  row.relativeText.assign(outputs, text);
}

}  // namespace

int ComputeSensitivities(Circuit& circuit, const std::vector<std::string>& given_outputs,
                         const std::vector<SensitivityVariable>& variables, std::vector<SensitivityRow>& rows,
                         const std::function<bool(size_t variable)>& proceed, RunStatus* status) {
  rows.clear();
  if (variables.empty()) {
    ShowMessage("dE", circuit.window, kNeedInputVariable);
    return kErrorReported;
  }
  std::vector<std::string> outputs;
  for (std::string output : given_outputs) {
    Trim(output);
    if (!output.empty()) outputs.push_back(output);
  }
  if (outputs.empty()) {
    ShowMessage("dE", circuit.window, kNeedOutputExpression);
    return kErrorReported;
  }
  // Held in an optional so that the analysis can be ended and built anew between variables.
  std::optional<QuietOperatingPoint> point;
  point.emplace(circuit, status);
  if (const int error = point->BeginServiceRun(); error != kOk) return error;

  // The nominal values; an output that does not evaluate is "error" in every row.
  std::vector<double> nominal(outputs.size(), 0.0);
  std::vector<bool> evaluates(outputs.size(), true);
  std::vector<double> values;
  // A joint solve fails as a whole when one expression fails, so each output is then solved alone
  // to find those that still work.
  if (point->Solve(outputs, values) == kOk) {
    nominal = values;
  } else {
    for (size_t i = 0; i < outputs.size(); ++i) {
      evaluates[i] = point->Solve({outputs[i]}, values) == kOk;
      if (evaluates[i]) nominal[i] = values[0];
    }
  }
  std::vector<std::string> evaluated;
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (evaluates[i]) evaluated.push_back(outputs[i]);
  }
  const bool any_failed = evaluated.size() != outputs.size();

  bool rebuild = false;
  for (const SensitivityVariable& variable : variables) {
    // The callback gets the index of the variable about to start. It is asked before the row is
    // added, so a stop leaves only the rows of earlier variables.
    if (proceed && !proceed(rows.size())) return kErrorStoppedByUser;
    SensitivityRow& row = rows.emplace_back();
    row.variable = StrSprintf("%s.%s", variable.name.c_str(), variable.param.c_str());
    // The last solve built the circuit again for its stepped value, so the next variable starts
    // from a fresh analysis.
    if (rebuild) {
      point.reset();
      point.emplace(circuit);
      if (const int error = point->BeginServiceRun(); error != kOk) return error;
      rebuild = false;
    }
    StepEntryTexts texts;
    texts.name = variable.name;
    texts.param = variable.param;
    texts.from = "1";
    texts.to = "2";
    texts.value = "1.001";
    texts.flags = (variable.flags & kStepParameterTypeMask) | kStepOn | kStepLog;
    bool reciprocal = false;
    const std::optional<double> x0 = PresentValue(point->Driver().Context(), point->Driver().Build(), circuit, texts, reciprocal);
    if (!x0) {
      FillRow(row, outputs.size(), "error");
      continue;
    }
    row.value = *x0;
    // Scaling zero gives zero again, so there would be no change to divide by.
    if (*x0 == 0.0) {
      FillRow(row, outputs.size(), "N/A");
      continue;
    }
    // The perturbed value goes in through a stepping entry of one value, in the form the target
    // keeps it.
    const double x1 = *x0 * kSensitivityFactor;
    AnalysisStepping stepping;
    StepEntryTexts& entry = stepping.entries[0];
    entry = texts;
    entry.flags = (variable.flags & kStepParameterTypeMask) | kStepOn | kStepList;
    // 17 significant digits carry the double through text unchanged; "%g" would keep six and could
    // blur the small step.
    entry.value = StrSprintf("%.17g", reciprocal ? 1.0 / x1 : x1);
    entry.from = entry.value;
    std::vector<double> perturbed;
    const int error = evaluated.empty() ? kOk : point->Solve(evaluated, perturbed, stepping);
    // Read before the error test, because a solve that failed may also have built the circuit
    // again.
    rebuild = point->Rebuilds() > 0;
    // Every column starts as "error"; the loop below overwrites those with a result, so failed
    // outputs and failed solves need no further handling.
    FillRow(row, outputs.size(), "error");
    if (error != kOk) continue;
    const double dx = *x0 - x1;
    // `k` counts only outputs that evaluate, as `perturbed` has no entry for the others: if the
    // second of three failed, the third reads perturbed[1].
    for (size_t i = 0, k = 0; i < outputs.size(); ++i) {
      if (!evaluates[i]) continue;
      const double y0 = nominal[i];
      const double y1 = perturbed[k++];
      if (dx == 0.0) {
        row.sensitivityText[i] = row.relativeText[i] = "inf";
        continue;
      }
      row.sensitivity[i] = (y0 - y1) / dx;
      row.sensitivityText[i] = SensitivityNumber(row.sensitivity[i]);
      if (y0 == 0.0) {
        row.relativeText[i] = "inf";
      } else {
        // Percent change of the output per percent change of the variable: x0 = 100, y0 = 5 and a
        // sensitivity of 0.02 give 100 / 5 * 0.02 = 0.4.
        row.relative[i] = *x0 / y0 * row.sensitivity[i];
        row.relativeText[i] = SensitivityNumber(row.relative[i]);
      }
    }
    // One failed output ends the loop after the first variable that gets this far, still with kOk,
    // so there can be fewer rows than variables.
    if (any_failed) break;
  }
  return kOk;
}

std::vector<SensitivityVariable> DefaultSensitivityVariables(Circuit& circuit, bool defines, RunStatus* status) {
  std::vector<SensitivityVariable> variables;
  QuietOperatingPoint point(circuit, status);
  // A failed build gives an empty list, the same as a circuit with nothing to step.
  if (point.BeginServiceRun() != kOk) return variables;
  const SteppableNames names = CollectSteppableNames(point.Driver().Context(), point.Driver().Build(), circuit, true);
  const auto add = [&](const std::vector<SteppableName>& list, int type) {
    for (const SteppableName& name : list) {
      // ComputeSensitivities keeps only the type bits of these flags and sets the stepping bits
      // itself.
      for (const std::string& param : name.parameters) variables.push_back({name.name, param, type | kStepOn | kStepLog});
    }
  };
  add(names.components, kStepComponent);
  add(names.models, kStepModel);
  if (defines) add(names.defines, kStepSymbolic);
  return variables;
}

std::string SensitivityReport(const std::vector<std::string>& outputs, const std::vector<SensitivityRow>& rows) {
  constexpr int kColumn = 17;
  // Two cells of a blank and 17 characters each, 2 * 18 = 36, so an output's title spans its two
  // columns.
  constexpr int kOutputWidth = 36;
  int width = 0;
  for (const SensitivityRow& row : rows) width = std::max(width, static_cast<int>(row.variable.size()));
  std::string text = StrSprintf("%*s", width + kColumn + 1, "");
  std::vector<size_t> shown;
  for (size_t i = 0; i < outputs.size(); ++i) {
    std::string output = outputs[i];
    Trim(output);
    // Blank outputs are dropped just as in ComputeSensitivities, which keeps column k of the
    // titles on column k of the rows.
    if (output.empty()) continue;
    shown.push_back(i);
    const int length = static_cast<int>(output.size());
    // An odd remainder goes to the right: 7 characters leave 29, split 14 and 15. A title over 36
    // characters gets no padding and pushes later titles right.
    const int left = std::max(0, (kOutputWidth - length) / 2);
    const int right = std::max(0, kOutputWidth - length - left);
    text += StrSprintf("%*s%s%*s", left, "", output.c_str(), right, "");
  }
  text += "\n";
  text += StrSprintf("%-*s%*s", width + 1, "Name", kColumn, "Value");
  for (size_t k = 0; k < shown.size(); ++k) {
    text += StrSprintf(" %*s %*s", kColumn, "Sensitivity", kColumn, "Sensitivity (%/%)");
  }
  text += "\n";
  for (const SensitivityRow& row : rows) {
    text += StrSprintf("%-*s %*s", width, row.variable.c_str(), kColumn, SensitivityNumber(row.value).c_str());
    // The second bound covers a row with fewer texts than there are titles; it prints only its
    // name, value and the columns it has.
    for (size_t k = 0; k < shown.size() && k < row.sensitivityText.size(); ++k) {
      text += StrSprintf(" %*s %*s", kColumn, row.sensitivityText[k].c_str(), kColumn, row.relativeText[k].c_str());
    }
    text += "\n";
  }
  return text;
}

std::string SensitivityStoppedLine(size_t done, size_t total) {
  return StrSprintf("*** Stopped after %zu of %zu input variables: the report is incomplete.\n", done, total);
}
