/*
 * Turns model statement rows, or a type's defaults, into SimModel objects. A request runs through
 * InstantiateModel to MakeModel, which either reuses the object already made from the row, copies
 * it, or builds a new one in layers: type defaults, then the AKO base's values, then the row's own
 * text. AKO bases re-enter by the same path, so a whole chain is resolved depth first, guarded by
 * the visiting marks on the rows. FinishModel ends each successful path, fixing nominal values
 * before the running analysis's state is applied.
 */
#include "netlist/sim_model.h"

#include <algorithm>
#include <new>

#include "core/error_codes.h"
#include "engine/simulation_options.h"
#include "models/model_type_table.h"
#include "models/model_type_value_text.h"
#include "netlist/definitions_context.h"
#include "netlist/model_run_state.h"
#include "netlist/netlist_build_state.h"
#include "netlist/schematic_part_naming.h"

namespace {

constexpr int kMessageRecursiveAko = 11857;
constexpr int kMessageAkoNotFound = 11858;

// Decides whether an object gets textValues at all. A type with only real rows keeps that vector
// empty, so code that indexes it by row must check the kind or the size first.
bool TypeHasTextRows(int type) {
  const ModelTypeInfo& info = ModelTypeOf(type);
  return std::any_of(info.params, info.params + info.rowCount,
                     [](const ModelParamInfo& row) { return row.kind != kParamReal; });
}

bool IsDigitalType(int type) { return ModelTypeOf(type).domain != kModelDomainAnalog; }

// A dev of -1.0 means none was given, so a deviation of 0 still counts as one. Digital objects
// have no tolerance table and give false.
bool HasDevTolerance(const SimModel& model) {
  if (!model.tolerances) return false;
  return std::any_of(model.tolerances->begin(), model.tolerances->end(),
                     [](const ToleranceRecord& record) { return record.dev != -1.0; });
}

// The object of the type's list that was made from the statement row (its first one).
SimModel* FindObjectOfStatement(NetlistBuildState& build, int type, int statementIndex) {
  // Private copies carry the same statementIndex as the object they came from, so this relies on
  // the shared object standing ahead of its copies in the list. Default models hold -1 and never
  // match a valid row.
  for (SimModel* model = build.modelObjects[static_cast<size_t>(type)].head; model != nullptr; model = model->next) {
    if (model->statementIndex == statementIndex) return model;
  }
  return nullptr;
}

// The temperature parameters are four consecutive rows: with tempRow 5 they are rows 5 to 8. A
// tempRow of 0 means the type has none.
bool IsTemperatureRow(const ModelTypeInfo& info, int row) {
  return info.tempRow != 0 && row >= info.tempRow && row <= info.tempRow + 3;
}

// A new model inherits every parameter of its AKO base but the temperature parameters, which
// come from the defaults or its own text. The base may have been made with another table (a
// MOSFET of another level): only the rows both have are copied.
void InheritFromAkoBase(SimModel& model, const SimModel& base, int type) {
  const ModelTypeInfo& info = ModelTypeOf(type);
  const int rows = std::min<int>(info.rowCount, static_cast<int>(base.values.size()));
  for (int row = 0; row < rows; ++row) {
    if (IsTemperatureRow(info, row)) continue;
    model.values[row] = base.values[row];
    if (row < static_cast<int>(model.textValues.size()) && row < static_cast<int>(base.textValues.size())) {
      model.textValues[row] = base.textValues[row];
    }
    if (model.TextMode() && row < static_cast<int>(base.texts.size())) model.texts[row] = base.texts[row];
  }
}

// Resolves the row's AKO base (made first, with its own chain) and copies its parameters into
// the new object. False after a reported error.
bool ApplyAkoBase(NetlistBuildState& build, NetlistDefinitions& defs, SimModel& model, int rowIndex, int type) {
  const ModelStatement& row = defs.modelStatements[rowIndex];
  const std::string ako_name = *row.akoName;
  const int base_index = FindModelStatement(defs, row.type, row.scope, ako_name);
  defs.modelStatements[rowIndex].akoIndex = static_cast<int16_t>(base_index);
  if (base_index < 0) {
    ReportModelStatementError(defs, rowIndex, kMessageAkoNotFound, ako_name);
    return false;
  }
  // MakeModel marks each row as it enters it. With A AKO B and B AKO A, both are marked by the
  // time B looks up its base, so finding A marked stops the recursion. A row naming itself is
  // caught the same way.
  if (defs.modelStatements[base_index].visiting != 0) {
    ReportModelStatementError(defs, rowIndex, kMessageRecursiveAko, ako_name);
    return false;
  }
  // The AKO request keeps the chain's visiting marks, and the base comes back with its own base
  // and text already applied, so one copy brings in the whole chain.
  SimModel* base = InstantiateModelForType(build, defs, kModelRequestAkoBase, base_index);
  defs.modelStatements[rowIndex].akoModel = base;
  if (base == nullptr) return false;
  InheritFromAkoBase(model, *base, type);
  return true;
}

// The steps after the object is chosen: the nominal values of an object just made from its
// statement or defaults, and the running analysis's state. A shared object found again and a
// private copy keep the nominal values they have: their working values may already hold the
// running analysis's values (a stepped or random value), which must not become nominal.
SimModel* FinishModel(NetlistBuildState& build, SimModel* model, int type, bool made) {
  if (made || !model->nominalValues) {
    const size_t rows = static_cast<size_t>(ModelTypeOf(type).rowCount);
    if (!model->nominalValues) model->nominalValues = std::make_shared<std::vector<double>>();
    // Only the parameter rows are nominal; the derived slots after rowCount are left out.
    model->nominalValues->assign(model->values.begin(),
                                 model->values.begin() + std::min(rows, model->values.size()));
  }
  // Must follow the nominal copy, since it may change the working values.
  ApplyRunState(build, *model);
  return model;
}

SimModel* MakeModel(NetlistBuildState& build, NetlistDefinitions& defs, int request, int statementIndex, bool textMode,
                    bool defaultOnly) {
  // CORE and UIO are model types as well as statement requests, so defaultOnly is what tells a
  // default model of those types from one read from a row.
  const bool statement_mode =
      !defaultOnly && (request == kModelRequestPart || request == kModelRequestAkoBase || request == kModelCore ||
                       request == kModelDigitalIo);
  if (statement_mode && (statementIndex < 0 || statementIndex >= static_cast<int>(defs.modelStatements.size()))) {
    return nullptr;
  }
  if (!statement_mode && !IsModelType(request)) return nullptr;
  // A new chain starts: no row is being made yet.
  if (request != kModelRequestAkoBase) {
    // Marks are not cleared when a chain ends. If one part used A AKO B and the next uses C AKO B,
    // B's old mark would be reported as recursion without this reset. A nested base request must
    // skip it, or real loops would go unseen.
    for (ModelStatement& row : defs.modelStatements) row.visiting = 0;
  }

  int type = request;
  bool private_copy = false;
  bool never_shared = false;
  if (statement_mode) {
    ModelStatement& row = defs.modelStatements[statementIndex];
    row.visiting = 1;
    type = ObjectModelType(row);
    never_shared = row.type == kModelTransmissionLine;
    const SimulationOptionValues* options = build.runOptions;
    private_copy = IsDigitalType(type) ? options != nullptr && options->PRIVATEDIGITAL != 0
                                       : (options != nullptr && options->PRIVATEANALOG != 0) || defs.sensitivityActive;
  } else {
    statementIndex = -1;
  }

  SimModel* found = nullptr;
  if (statement_mode && !never_shared) {
    found = FindObjectOfStatement(build, type, statementIndex);
    // Tolerances are known only once the statement has been parsed, so the test needs an existing
    // object. Of three parts using a model with DEV, the first gets the shared object itself and
    // the other two get copies; LOT alone does not force a copy.
    if (found != nullptr && !IsDigitalType(type) && HasDevTolerance(*found)) private_copy = true;
  }
  if (found != nullptr && !private_copy) return FinishModel(build, found, type, false);

  SimModel* model = build.modelObjects[static_cast<size_t>(type)].NewItem(0);
  if (model == nullptr) throw std::bad_alloc();
  model->modelType = type;
  model->statementIndex = statementIndex;
  AllocModelParamValues(*model, type);
  // A non-empty texts vector is what switches TextMode on, so it is sized before
  // CopyModelDefaults, which writes texts only in that mode.
  if (textMode) model->texts.assign(static_cast<size_t>(ModelTypeOf(type).rowCount), std::string());
  if (statement_mode) {
    const ModelStatement& row = defs.modelStatements[statementIndex];
    model->qualifiedName = QualifyScopedName(defs, row.name, row.scope);
  }

  if (found != nullptr) {
    // A private copy starts from the shared object's values and shares its nominal values and
    // tolerances.
    model->nominalValues = found->nominalValues;
    CopyModelParams(*model, *found, type);
    if (!IsDigitalType(type)) {
      model->tolerances = found->tolerances;
      model->hasTolerance = found->hasTolerance;
    }
    model->copiedFrom = found;
    return FinishModel(build, model, type, false);
  }

  model->nominalValues = std::make_shared<std::vector<double>>();
  if (statement_mode) {
    defs.modelStatements[statementIndex].givenFlags.assign(static_cast<size_t>(ModelTypeOf(type).rowCount), 0);
  }
  if (!IsDigitalType(type)) {
    model->tolerances =
        std::make_shared<std::vector<ToleranceRecord>>(static_cast<size_t>(ModelTypeOf(type).rowCount));
  }
  // Each layer overwrites the one before: with a default of 1 and a base value of 2, the parameter
  // ends as 2 unless the row's own text sets it.
  CopyModelDefaults(*model, type, false);
  if (statement_mode) {
    if (defs.modelStatements[statementIndex].akoName && !ApplyAkoBase(build, defs, *model, statementIndex, type)) {
      return nullptr;
    }
    if (ParseModelParams(defs, *model) != kOk) return nullptr;
  }
  return FinishModel(build, model, type, true);
}

}  // namespace

SimModel* InstantiateModel(NetlistBuildState& build, NetlistDefinitions& defs, int request, int statementIndex,
                           bool textMode, bool defaultOnly) {
  try {
    // Nested AKO requests pass through this handler too: an inner memory failure becomes null,
    // which ApplyAkoBase turns into a failure of the outer model.
    return MakeModel(build, defs, request, statementIndex, textMode, defaultOnly);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(defs);
    return nullptr;
  }
}

SimModel* InstantiateModelForType(NetlistBuildState& build, NetlistDefinitions& defs, int request, int statementIndex) {
  return InstantiateModel(build, defs, request, statementIndex, false, false);
}

void CopyModelParams(SimModel& target, const SimModel& source, int type) {
  if (IsDigitalType(type)) {
    // The smallest of the three sizes bounds the copy, so neither vector is overrun; the analog
    // branch instead replaces the whole vector, derived slots included.
    const size_t rows = std::min({static_cast<size_t>(ModelTypeOf(type).rowCount), target.values.size(),
                                  source.values.size()});
    std::copy_n(source.values.begin(), rows, target.values.begin());
    target.textValues = source.textValues;
  } else {
    target.values = source.values;
    target.textValues = source.textValues;
  }
}

void CopyModelDefaults(SimModel& model, int type, bool useDefaults) {
  const ModelTypeInfo& info = ModelTypeOf(type);
  // Allocates only when the slots are too few, which also resets the values and texts already
  // there.
  if (model.values.size() < static_cast<size_t>(info.valueCount)) AllocModelParamValues(model, type);
  for (int row = 0; row < info.rowCount; ++row) {
    const ModelParamInfo& param = info.params[row];
    if (param.kind != kParamReal) {
      model.textValues[row] = param.defaultText;
    } else if (info.unsetAsMinusOne == 0 || useDefaults) {
      model.values[row] = param.defaultValue;
    } else {
      model.values[row] = -1.0;
    }
    if (model.TextMode()) {
      // Formats the value just stored, so it has to come after the assignments above.
      model.texts[row] =
          FormatParamValue(type, row, model.values[row], param.kind != kParamReal ? model.textValues[row] : "");
    }
  }
}

void AllocModelParamValues(SimModel& model, int type) {
  const ModelTypeInfo& info = ModelTypeOf(type);
  model.values.assign(static_cast<size_t>(info.valueCount), 0.0);
  model.textValues.assign(TypeHasTextRows(type) ? static_cast<size_t>(info.rowCount) : 0, std::string());
}

ItemList<SimModel>& ModelObjectList(NetlistBuildState& build, int type) {
  return build.modelObjects[static_cast<size_t>(type)];
}

void FreeAllModelObjects(NetlistBuildState& build) {
  // Copies and their shared object hold nominal values and tolerances through shared pointers, so
  // the order of release does not matter.
  for (ItemList<SimModel>& list : build.modelObjects) list.FreeAll();
}

SimModel* InstantiatePartModel(NetlistBuildState& build, NetlistDefinitions& defs, const SchematicItem& part,
                               int attribute, int request) {
  const SchematicPartNaming naming(part);
  const int row = FindPartModel(defs, naming, attribute);
  // A negative row ends the request here, before any object is made.
  if (row < 0) return nullptr;
  return InstantiateModelForType(build, defs, request, row);
}
