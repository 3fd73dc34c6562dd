// The random values of a Monte Carlo run: drawn for the toleranced defines and model parameters
// before every run, kept in a save area while the netlist is rebuilt (the rebuild's defines and
// new model objects take them from there), and replaced by the nominal values after the runs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/program_state.h"
#include "core/random_generator.h"
#include "engine/analysis_limits.h"
#include "engine/run_context.h"
#include "models/device_values.h"
#include "models/model_type_table.h"
#include "models/model_type_validation.h"
#include "netlist/definitions_context.h"
#include "netlist/monte_carlo.h"
#include "netlist/netlist_build_state.h"
#include "netlist/parameter_stepping.h"
#include "netlist/run_temperatures.h"
#include "netlist/sim_model.h"

namespace {

// A tracking number of a tolerance (0 to 9), or -1 for a fresh random number.
constexpr uint8_t kNoTrack = 255;

void FreeMonteCarloDefineCopy(MonteCarloSaveArea& area) {
  area.definesSaved = false;
  area.defines.clear();
}

void FreeMonteCarloListCopies(MonteCarloSaveArea& area) {
  area.modelsSaved = false;
  for (std::vector<MonteCarloSavedModel>& list : area.models) list.clear();
}

// Every model object's parameter values, type by type in list order.
void SaveModelListsForMonteCarlo(NetlistBuildState& build) {
  MonteCarloSaveArea& area = build.monteCarloSaves;
  for (int type = 0; type < kModelTypeCount; ++type) {
    std::vector<MonteCarloSavedModel>& saved = area.models[static_cast<size_t>(type)];
    saved.clear();
    const size_t rows = static_cast<size_t>(ModelTypeOf(type).rowCount);
    for (const SimModel* model = build.modelObjects[static_cast<size_t>(type)].head; model != nullptr;
         model = model->next) {
      MonteCarloSavedModel& copy = saved.emplace_back();
      copy.name = model->qualifiedName;
      copy.values.assign(model->values.begin(), model->values.begin() + std::min(rows, model->values.size()));
    }
  }
  area.modelsSaved = true;
}

bool HasDev(const ToleranceRecord& record) { return record.dev != -1.0; }

int TrackIndex(uint8_t track) { return track == kNoTrack || track > 9 ? -1 : track; }

// Applies the tolerances of the run to the model objects.
class ModelRandomizer {
 public:
  // Draws with the runs' state, a Gauss value's tolerance spanning `sd_option` deviations.
  ModelRandomizer(const MonteCarloState& state, double sd_option) : state_(state), sd_(sd_option) {}

  // LOT first: a private copy of a shared object starts from the shared object's value (so that
  // all the parts of a model share its LOT deviation), drawing its own DEV deviation on top;
  // any other object draws LOT around its nominal value.
  void LotPass(SimModel& model) {
    if (IsDone(model)) return;
    done_.push_back(&model);
    SimModel* parent = model.copiedFrom;
    if (parent != nullptr && (parent->modelType != model.modelType || !Randomized(*parent))) parent = nullptr;
    if (parent != nullptr) LotPass(*parent);
    ForEachToleranceRow(model, [&](int row, const ToleranceRecord& record, double nominal) {
      if (parent != nullptr) {
        const double base = parent->values[static_cast<size_t>(row)];
        Set(model, row,
            HasDev(record) ? Draw(base, record.dev, record.devDistribution, record.devTrack, true) : base);
      } else if (record.lot != 0) {
        Set(model, row, Draw(nominal, record.lot, record.lotDistribution, record.lotTrack, false));
      }
    });
  }

  // Then DEV, for the objects that are not copies: around the value after LOT.
  void DevPass(SimModel& model) {
    if (model.copiedFrom != nullptr && model.copiedFrom->modelType == model.modelType &&
        Randomized(*model.copiedFrom)) {
      return;
    }
    ForEachToleranceRow(model, [&](int row, const ToleranceRecord& record, double) {
      if (!HasDev(record)) return;
      const double working = model.values[static_cast<size_t>(row)];
      Set(model, row, Draw(working, record.dev, record.devDistribution, record.devTrack, true));
    });
  }

  static bool Randomized(const SimModel& model) {
    return model.hasTolerance != 0 && model.tolerances != nullptr && model.nominalValues != nullptr &&
           !model.TextMode() && IsModelType(model.modelType);
  }

  bool needsRebuild = false;

 private:
  // A value drawn from the nominal value with the runs' numbers.
  double Draw(double nominal, double tolerance, int distribution, uint8_t track, bool dev) const {
    return MonteCarloValue(state_, sd_, nominal, tolerance, distribution, TrackIndex(track), dev);
  }

  bool IsDone(const SimModel& model) const {
    return std::find(done_.begin(), done_.end(), &model) != done_.end();
  }

  // The rows that have a tolerance and a nominal value.
  template <typename Visit>
  static void ForEachToleranceRow(const SimModel& model, Visit visit) {
    const ModelTypeInfo& info = ModelTypeOf(model.modelType);
    const size_t rows = std::min({static_cast<size_t>(info.rowCount), model.tolerances->size(),
                                  model.nominalValues->size(), model.values.size()});
    for (size_t row = 0; row < rows; ++row) {
      const ToleranceRecord& record = (*model.tolerances)[row];
      if (record.lot == 0 && !HasDev(record)) continue;
      if (info.params[row].kind != kParamReal) continue;
      const double nominal = (*model.nominalValues)[row];
      if (IsNotGivenValue(nominal)) continue;
      visit(static_cast<int>(row), record, nominal);
    }
  }

  // A value the model check refuses leaves the value before the change.
  void Set(SimModel& model, int row, double value) {
    double& slot = model.values[static_cast<size_t>(row)];
    if (value == slot) return;
    if (ValidateModelLevel(nullptr, model.modelType, row, value) != kOk) return;
    if (ParameterChangeNeedsRebuild(model.modelType, row, /*level_flag=*/true, slot, value)) needsRebuild = true;
    slot = value;
  }

  const MonteCarloState& state_;
  double sd_;
  std::vector<const SimModel*> done_;
};

// The toleranced defines' random values into the save area; false when there is none.
bool SaveDefinesForMonteCarlo(NetlistBuildState& build, double sd_option, NetlistDefinitions& defs) {
  std::vector<MonteCarloSavedDefine> drawn;
  for (int scope = 0; scope < defs.defines.RowCount(); ++scope) {
    for (const DefineEntry& entry : defs.defines.Row(scope)) {
      if (entry.tolerance.lot == 0 || entry.IsFunction() || std::isnan(entry.lotNominal)) continue;
      const double value = MonteCarloValue(build.monteCarlo, sd_option, entry.lotNominal, entry.tolerance.lot,
                                           entry.tolerance.lotDistribution, TrackIndex(entry.tolerance.lotTrack), false);
      drawn.push_back({entry.scope, entry.name, value});
    }
  }
  if (drawn.empty()) return false;
  build.monteCarloSaves.defines = std::move(drawn);
  build.monteCarloSaves.definesSaved = true;
  return true;
}

}  // namespace

int InitMonteCarloRandom(NetlistBuildState& build, const RunContext& run, NetlistDefinitions& defs, int analysis_kind,
                         const std::function<int()>& rebuild) {
  MonteCarloState& state = build.monteCarlo;
  MonteCarloSaveArea& area = build.monteCarloSaves;
  // Twenty numbers every run, LOT and DEV alternating, so that a seed gives the same numbers
  // whatever the circuit uses of them.
  for (size_t i = 0; i < state.lot.size(); ++i) {
    state.lot[i] = NextRandomUniform();
    state.dev[i] = NextRandomUniform();
  }
  state.reprepared = false;
  if (state.runIndex < 1 || !state.active) return kOk;
  // A DC analysis keeps the previous run's copies for the rebuilds of its sweep; they go now.
  FreeMonteCarloDefineCopy(area);
  FreeMonteCarloListCopies(area);

  const bool defines_changed = SaveDefinesForMonteCarlo(build, run.options.SD, defs);

  ModelRandomizer randomizer(state, run.options.SD);
  for (ItemList<SimModel>& list : build.modelObjects) {
    for (SimModel* model = list.head; model != nullptr; model = model->next) {
      if (ModelRandomizer::Randomized(*model)) randomizer.LotPass(*model);
    }
  }
  for (ItemList<SimModel>& list : build.modelObjects) {
    for (SimModel* model = list.head; model != nullptr; model = model->next) {
      if (ModelRandomizer::Randomized(*model)) randomizer.DevPass(*model);
    }
  }

  const bool dc = analysis_kind == kKindDc;
  const bool rebuilding = randomizer.needsRebuild || defines_changed;
  // Every rebuild makes new model objects from the statements, so the models' random values are
  // kept for it whatever made it necessary; a DC sweep may rebuild within the run, so it keeps
  // them for the whole run.
  if (rebuilding || dc) SaveModelListsForMonteCarlo(build);
  if (!rebuilding) {
    if (!dc) FreeMonteCarloDefineCopy(area);
    return kOk;
  }
  state.reprepared = true;
  if (defines_changed) state.netlistHoldsRandomValues = true;
  const int result = rebuild ? rebuild() : kOk;
  if (!dc) {
    FreeMonteCarloDefineCopy(area);
    FreeMonteCarloListCopies(area);
  }
  return result;
}

void FinishMonteCarloRun(NetlistBuildState& build, RunContext& run, bool stopped_by_esc,
                         const std::function<int()>& rebuild) {
  MonteCarloState& state = build.monteCarlo;
  FreeMonteCarloDefineCopy(build.monteCarloSaves);
  FreeMonteCarloListCopies(build.monteCarloSaves);
  if (state.active && state.runIndex > 0) {
    if (stopped_by_esc) --state.runIndex;
    RestoreNominalModelValues(build);
  }
  if (state.netlistHoldsRandomValues) {
    state.netlistHoldsRandomValues = false;
    // The defines' random values were built into the devices: the netlist is built again with the
    // defines as written (the build reports its own errors).
    if (rebuild) rebuild();
  }
  CopyDeviceValues(run.deviceLists);
}

bool FormatMonteCarloDefineValue(const NetlistBuildState& build, int scope, std::string_view name, std::string& out) {
  const MonteCarloSaveArea& area = build.monteCarloSaves;
  if (!area.definesSaved) return false;
  for (const MonteCarloSavedDefine& saved : area.defines) {
    if (saved.scope != scope || !EqualsNoCase(saved.name, name)) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%g", saved.value);
    out = text;
    return true;
  }
  return false;
}

void RestoreModelFromCopy(const NetlistBuildState& build, SimModel& model, int model_type) {
  const MonteCarloSaveArea& area = build.monteCarloSaves;
  if (!area.modelsSaved || !IsModelType(model_type) || model.TextMode()) return;
  size_t position = 0;
  const SimModel* item = build.modelObjects[static_cast<size_t>(model_type)].head;
  while (item != nullptr && item != &model) {
    item = item->next;
    ++position;
  }
  const std::vector<MonteCarloSavedModel>& saved = area.models[static_cast<size_t>(model_type)];
  if (item == nullptr || position >= saved.size() || !EqualsNoCase(saved[position].name, model.qualifiedName)) {
    return;
  }
  const ModelTypeInfo& info = ModelTypeOf(model_type);
  const std::vector<double>& values = saved[position].values;
  const size_t rows = std::min(values.size(), model.values.size());
  for (size_t row = 0; row < rows; ++row) {
    if (info.params[row].kind == kParamReal) model.values[row] = values[row];
  }
}

void RestoreMonteCarloModels(NetlistBuildState& build) {
  for (int type = 0; type < kModelTypeCount; ++type) {
    for (SimModel* model = build.modelObjects[static_cast<size_t>(type)].head; model != nullptr; model = model->next) {
      RestoreModelFromCopy(build, *model, type);
    }
  }
}
