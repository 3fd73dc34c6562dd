// Model objects: a device does not read its model statement; it points to a SimModel, which
// holds the parameter values of one model type by parameter row. InstantiateModel makes them
// from the circuit's model statements (following AKO chains) or as default models, and shares
// one object among the parts that use the same statement unless a private copy is needed
// (Monte Carlo deviations, sensitivity, the PRIVATEANALOG and PRIVATEDIGITAL options,
// transmission lines). The objects live in their type's model list until the analysis ends.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/item_list.h"
#include "netlist/model_statement.h"

struct SchematicItem;

struct NetlistBuildState;
struct NetlistDefinitions;

// Data that a device kind keeps with a model object (the lossy line's workspace, digital
// models); released with the object.
struct ModelDeviceData {
  virtual ~ModelDeviceData() = default;
};

struct SimModel : ItemNode<SimModel> {
  int32_t modelType = 0;      // the type whose list holds the object
  std::string qualifiedName;  // the scope-qualified model name; empty for a default model
  int32_t statementIndex = -1;  // the model-statement row it was made from; -1 default model
  SimModel* copiedFrom = nullptr;  // a private copy: the shared object it was copied from
  // The values as parsed, one per parameter row; shared with the private copies.
  std::shared_ptr<std::vector<double>> nominalValues;
  // valueCount slots: the parameters by row, then the derived values the device code keeps.
  // Unset parameters hold NotGivenValue. Rows of state and text kinds keep their values in
  // textValues instead.
  std::vector<double> values;
  std::vector<std::string> textValues;  // one per parameter row; used by state and text rows
  int32_t hasTolerance = 0;             // the statement gave a LOT or DEV tolerance
  // One record per parameter row (analog types only); shared with the private copies.
  std::shared_ptr<std::vector<ToleranceRecord>> tolerances;
  std::array<std::unique_ptr<ModelDeviceData>, 4> deviceData;
  std::vector<std::string> texts;  // text mode only: every value as text, by row

  bool TextMode() const { return !texts.empty(); }
};

// Requests of InstantiateModel besides a model type.
constexpr int kModelRequestPart = -1;     // the model of a part, from a statement
constexpr int kModelRequestAkoBase = -2;  // an AKO base inside a chain

// The model object for a request: kModelRequestPart and kModelRequestAkoBase, CORE (8) and UIO
// (31) take the object from the statement row; any other type (and every type with
// `defaultOnly`) makes a default model of that type. `textMode` keeps every value as text.
// Null after a reported error or when the build ran out of memory; a part request without a
// statement gives null silently. The object joins the build's model objects and takes the state
// of the analysis running on the build; the PRIVATEANALOG and PRIVATEDIGITAL options are those of
// the run the build reads its circuit for (none: objects are shared).
SimModel* InstantiateModel(NetlistBuildState& build, NetlistDefinitions& defs, int request, int statementIndex,
                           bool textMode, bool defaultOnly);
SimModel* InstantiateModelForType(NetlistBuildState& build, NetlistDefinitions& defs, int request, int statementIndex);
// The model object that an attribute of a part names (FindPartModel), made for the request; null
// after the message.
SimModel* InstantiatePartModel(NetlistBuildState& build, NetlistDefinitions& defs, const SchematicItem& part,
                               int attribute, int request);

// Copies the parameter values of one object to another of the same type: row by row for the
// digital types (texts duplicated), every slot for the analog types.
void CopyModelParams(SimModel& target, const SimModel& source, int type);

// Fills the parameter slots from the type's defaults. A digital timing type whose unset values
// read as -1 gets -1 in every real slot unless `useDefaults`. In text mode each value text is
// the formatted value.
void CopyModelDefaults(SimModel& model, int type, bool useDefaults);

// Sizes the value slots of a new object: valueCount numbers, all zero, and one empty text per
// row when the type has state or text rows.
void AllocModelParamValues(SimModel& model, int type);

// The build's model list of a type, and the release of every model object of every type of the
// build (the end of an analysis).
ItemList<SimModel>& ModelObjectList(NetlistBuildState& build, int type);
void FreeAllModelObjects(NetlistBuildState& build);
