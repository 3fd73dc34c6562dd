// Parameter stepping at run time: the ten stepping entries of the running analysis kind resolved
// against the built circuit (a part's value or device field, a model parameter, a define), the
// number of runs they make (nested like an odometer, the highest-numbered entry changing fastest,
// or simultaneous, all advancing together), the values applied before each run, and the values
// held before stepping put back afterwards. A value that changes the circuit's structure (a
// series resistance between zero and non-zero, a LEVEL) and every value of a stepped define
// needs the simulator's circuit built again; the caller's rebuild does that, and the build
// takes a stepped define's value from here.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_stepping.h"
#include "engine/dc_sweep.h"

class RunContext;
struct ExprContext;
struct NetlistBuildState;
struct NetlistDefinitions;
struct SimModel;

// Messages of the stepping.
constexpr int kStepModelNotFound = 13271;        // "%ECan't find a model named '%s'."
constexpr int kStepParameterNotNumeric = 13274;  // "%ECan't step parameter."
constexpr int kStepUnknownModelParameter = 13275;
constexpr int kStepMissingModelParameter = 13276;
constexpr int kStepComponentNotFound = 13277;
constexpr int kStepSpiceSourceError = 13278;     // "%EError in SPICE stepping."
constexpr int kStepTooManyCases = 13279;
constexpr int kStepIllegalStep = 13281;
constexpr int kStepIllegalFrom = 13282;
constexpr int kStepIllegalTo = 13283;
constexpr int kStepTwice = 13284;                // "%ECan't step '%s' more then once."
constexpr int kStepDefineNotFound = 13285;
constexpr int kStepSimultaneousCounts = 13286;
constexpr int kStepMissingList = 13287;
constexpr int kLogStepSameSign = 13585;
constexpr int kLogStepRatio = 13586;
constexpr int kLogStepZeroLimit = 13587;

// The most values one entry may have.
constexpr int kMaxStepsPerEntry = 1000;

// The run-time side of one stepping entry.
struct StepEntry {
  int flags = 0;
  int method = 0;       // flags & kStepMethodMask
  int device = -1;      // model type named by a Model entry's first word
  double from = 0.0, to = 0.0, step = 0.0;
  bool defineStepped = false;     // a Symbolic entry: every value needs a rebuild
  bool structureChanged = false;  // the last value change needs a rebuild
  std::vector<double> list;
  int modelType = -1;             // model type of the target (-1 when none)
  std::string name;               // upper-case Name
  std::string param;              // upper-case Param
  int parameterIndex = -1;        // row in the model type's table; -1 for a part value
  double* target = nullptr;       // the part's value in its device record
  SimModel* targetModel = nullptr;  // the model a Component entry steps a parameter of
  std::string modelName;          // a Model entry's model name (upper case)
  int* givenFlag = nullptr;       // a MOSFET's L or W given-flag, set while stepped
  int savedGiven = 0;
  double last = 0.0, saved = 0.0, current = 0.0;
  bool partValue = false;
  bool resolved = false;
  int steps = 0;
  int index = 0;
  bool firstCall = false;
};

// The stepping of the running analysis kind.
struct SteppingRun {
  std::array<StepEntry, kStepEntryCount> entries{};
  bool simultaneous = false;
  bool active = false;          // some entry resolved
  int runCount = 1;
  bool rebuildRequest = false;  // a Symbolic entry is resolved
  int error = 0;                // 15055 after a value the model check refused
  // The definitions the entries were resolved in: the window of their messages and the model
  // statements whose AKO children a stepped model value reaches (null: none).
  NetlistDefinitions* definitions = nullptr;
  // The build whose model objects a model entry without a target model writes and reads (null:
  // none, and such an entry reaches no model).
  NetlistBuildState* build = nullptr;
};

// The step normalization and the Log range check are the DC sweep's (engine/dc_sweep.h).
// The number of values of a resolved entry's method, from, to, step and list (up to 1001).
int CountEntrySteps(const StepEntry& entry);

// Whether a change of the model parameter from `old_value` to `new_value` changes the circuit's
// structure (internal nodes, another device kind). `level_flag` includes the LEVEL of the diode
// and GaAsFET models.
bool ParameterChangeNeedsRebuild(int model_type, int parameter, bool level_flag, double old_value, double new_value);

// Reads the values of the entry's method (entry.method) from its texts: the list, or From, To
// and the normalized step, checked; a text that is an expression reads the values of `values`
// (the run's the entry is read for). 0 or the id of the message that refuses them (shown when
// there is a run to `report` to, whose fatal run error it sets too).
int ParseStepEntryValues(StepEntry& entry, const StepEntryTexts& texts, ExprContext& values, RunContext* report);

// Resolves one entry against the circuit's definitions, the devices built into `context` and the
// model objects of `build` (all run-time fields are set anew). Returns 0, or the message id (shown when `reported` is
// set, which sets the fatal error of the run too); an unknown MOSFET field fails with 15055
// without a message.
int ResolveStepEntry(RunContext& context, NetlistBuildState& build, StepEntry& entry, const StepEntryTexts& texts,
                     NetlistDefinitions& defs, bool reported);
// Resolves the ten entries and counts the runs. 0, or 15055 once the error was shown.
int ResolveAllStepEntries(RunContext& context, NetlistBuildState& build, SteppingRun& run,
                          const AnalysisStepping& stepping, NetlistDefinitions& defs);
// After the circuit was built again: every resolved entry finds its target again and its
// current value is written. 0 or 15055 (the target is gone: shown).
int ReresolveStepEntries(RunContext& context, NetlistBuildState& build, SteppingRun& run,
                         const AnalysisStepping& stepping, NetlistDefinitions& defs);

// The operations of ApplyStepEntry.
constexpr int kStepOpFirst = 1;
constexpr int kStepOpNext = 2;
constexpr int kStepOpRestore = 3;
constexpr int kStepOpRewrite = 4;
// Applies an operation to an entry; returns the stepping error (0 or 15055).
int ApplyStepEntry(SteppingRun& run, StepEntry& entry, int operation, bool advance);

// At the start of a temperature: every entry's first value.
int SetStepsToFirst(SteppingRun& run);
// At the start of every run: the next combination; `rebuild` (given the run) is called when a
// value needs the circuit built again. Returns 0 or the first error.
int AdvanceSteps(SteppingRun& run, const std::function<int()>& rebuild, bool& rebuilt);
// The values held before stepping back in every entry.
void RestoreSteppedValues(SteppingRun& run);
// Every entry that writes a model parameter writes its current value again (after the models
// were brought back to their values as parsed).
void RewriteSteppedModelValues(SteppingRun& run);

// Whether an entry of the running analysis targets the value.
bool IsStepEntryTarget(const SteppingRun& run, const double* address);
// Marks the run's resistors, capacitors and inductors whose value an entry steps, so that their
// loads take the stepped value in place of their value expression (null: every mark is cleared).
void MarkStepTargets(RunContext& run_context, const SteppingRun* run);
// A new model object takes the last value of every Model entry of its type and name.
void SetModelParameterFromStep(const StepEntry& entry, SimModel& model, int model_type);

// "Name.Param", or the name alone when Param is empty or (unless `full`) "VALUE".
std::string FormatStepEntryName(const StepEntry& entry, bool full);

// The value the define takes in the build ("%g" of the first resolved Symbolic entry of the build's
// active stepping naming it); false when no entry steps it.
bool SteppedDefineValue(const NetlistBuildState& build, std::string_view name, std::string& out);

// The current values of the ten entries (0 for an entry that is not resolved).
std::array<double, kStepEntryCount> CurrentStepValues(const SteppingRun& run);
