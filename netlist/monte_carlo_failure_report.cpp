#include "netlist/monte_carlo_failure_report.h"

#include <algorithm>
#include <vector>

#include "core/error_codes.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "expr/expr_evaluator.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/model_statement.h"
#include "netlist/model_text_writer.h"
#include "netlist/monte_carlo.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"

namespace {

bool HasTolerance(const ToleranceRecord& record) { return record.lot != 0.0 || record.dev != -1.0; }

// The parameter rows of the model that carry a tolerance.
std::vector<uint8_t> ToleranceRows(const SimModel& model) {
  const size_t rows = static_cast<size_t>(ModelTypeOf(model.modelType).rowCount);
  std::vector<uint8_t> toleranced(rows, 0);
  if (model.tolerances == nullptr) return toleranced;
  for (size_t row = 0; row < std::min(rows, model.tolerances->size()); ++row) {
    toleranced[row] = HasTolerance((*model.tolerances)[row]) ? 1 : 0;
  }
  return toleranced;
}

// Whether a toleranced parameter of the model holds another value than its nominal one.
bool TolerancedValueMoved(const SimModel& model, const std::vector<uint8_t>& toleranced) {
  if (model.nominalValues == nullptr || model.TextMode()) return false;
  const std::vector<double>& nominal = *model.nominalValues;
  const size_t rows = std::min({toleranced.size(), nominal.size(), model.values.size()});
  for (size_t row = 0; row < rows; ++row) {
    if (toleranced[row] != 0 && model.values[row] != nominal[row]) return true;
  }
  return false;
}

// The rows written: those the model's statement gave (with the statements of its AKO chain,
// whose values it took) and the toleranced ones. A row the model preparation filled in itself
// (a value computed for an unset parameter) is left out, so the statement reads as written.
std::vector<uint8_t> WrittenRows(const NetlistDefinitions* defs, const SimModel& model, std::vector<uint8_t> rows) {
  if (defs == nullptr) return {};  // without the statements every parameter off its default is written
  int statement = model.statementIndex;
  for (int depth = 0; statement >= 0 && static_cast<size_t>(statement) < defs->modelStatements.size() &&
                      depth < static_cast<int>(defs->modelStatements.size());
       ++depth) {
    const ModelStatement& row = defs->modelStatements[static_cast<size_t>(statement)];
    for (size_t i = 0; i < std::min(rows.size(), row.givenFlags.size()); ++i) rows[i] |= row.givenFlags[i];
    statement = row.akoName ? row.akoIndex : -1;
  }
  return rows;
}

// The names of the parts built with the model, each followed by a blank.
std::string PartsUsing(const RunContext& run, const SimModel& model) {
  std::string names;
  for (DeviceRecord* record = run.deviceLists[kPartNameList].items.head; record != nullptr; record = record->next) {
    const auto* instance = dynamic_cast<const DeviceInstance*>(record);
    if (instance == nullptr || instance->model != &model || instance->qualifiedName.empty()) continue;
    names += instance->qualifiedName + " ";
  }
  return names;
}

}  // namespace

bool MonteCarloReportWhenHolds(NetlistBuildState& build, int32_t stored_point) {
  MonteCarloState& state = build.monteCarlo;
  if (!state.active || state.reportWhen.ops.empty()) return false;
  state.reportWhen.storedPointIndex = std::max<int32_t>(0, stored_point);
  Complex value;
  if (EvaluateExpression(state.reportWhen, &value) != kOk) return false;
  return value.re != 0.0;
}

std::string MonteCarloFailureReport(const RunContext& run, NetlistBuildState& build, const NetlistDefinitions* defs,
                                    std::string_view condition) {
  std::string report;
  for (int type = 0; type < kModelTypeCount; ++type) {
    for (const SimModel* model = ModelObjectList(build, type).head; model != nullptr; model = model->next) {
      if (model->hasTolerance == 0 || model->tolerances == nullptr || !IsModelType(model->modelType)) continue;
      const std::vector<uint8_t> toleranced = ToleranceRows(*model);
      if (!TolerancedValueMoved(*model, toleranced)) continue;
      // A shared object whose every part took a private copy names no part: its copies are
      // reported instead.
      const std::string parts = PartsUsing(run, *model);
      if (parts.empty()) continue;
      const std::vector<uint8_t> written = WrittenRows(defs, *model, toleranced);
      const size_t rows = std::min(model->values.size(), static_cast<size_t>(ModelTypeOf(model->modelType).rowCount));
      std::string statement =
          WriteModelStatement(model->modelType,
                              written.empty() ? kWritePlusContinuation : kWritePlusContinuation | kWriteGivenOnly,
                              run.options.WIDTH, std::span<const double>(model->values.data(), rows), model->qualifiedName, written, {},
                              model->textValues);
      if (statement.empty()) continue;
      std::erase(statement, '\r');
      if (report.empty()) report = std::string(condition) + " occurred for the following parameters:\n";
      report += "model for:" + parts + "\n" + statement + "\n";
    }
  }
  return report;
}
