// The limits of an analysis as the user sets them before a run: a short list of field texts per
// analysis kind (the time range, the maximum step, the number of points...) with a default text
// for an empty field, and the option word bits the limits own. The plot view keeps the texts and
// the option word with the circuit; a run gets a copy of them when it starts (RunInputs) and
// turns the fields into numbers here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class RunContext;

// Analysis kinds.
constexpr int kKindTransient = 0;
constexpr int kKindAc = 1;
constexpr int kKindDc = 2;
constexpr int kAnalysisKindCount = 3;

// One limits field of a kind.
struct LimitsFieldRow {
  int controlId;             // the Analysis Limits dialog control
  const char* label;         // the dialog's label (empty where the dialog builds its own)
  const char* key;           // the circuit file key
  const char* defaultText;   // used when the field is empty
};

constexpr int kTransientFieldCount = 4;
constexpr int kAcFieldCount = 6;
constexpr int kDcFieldCount = 7;
constexpr int kMaxLimitsFields = 7;

// Transient fields.
constexpr int kTransientTimeRange = 0;
constexpr int kTransientMaxStep = 1;
constexpr int kTransientPoints = 2;
constexpr int kTransientTemperature = 3;
// AC fields.
constexpr int kAcFrequencyRange = 0;
constexpr int kAcPoints = 1;
constexpr int kAcTemperature = 2;
constexpr int kAcMaxChange = 3;
constexpr int kAcNoiseInput = 4;
constexpr int kAcNoiseOutput = 5;
// DC fields.
constexpr int kDcVariable2Range = 0;
constexpr int kDcVariable2Name = 1;
constexpr int kDcVariable1Range = 2;
constexpr int kDcVariable1Name = 3;
constexpr int kDcPoints = 4;
constexpr int kDcTemperature = 5;
constexpr int kDcMaxChange = 6;

// DC sweep methods of a sweep variable (kDcSweepAuto for variable 1 is kDcSweepNone for
// variable 2).
constexpr int kDcSweepNone = 0;
constexpr int kDcSweepAuto = 0;
constexpr int kDcSweepLinear = 4096;
constexpr int kDcSweepLogarithmic = 8192;
constexpr int kDcSweepList = 12288;

// The fields of a kind (empty for another kind).
std::span<const LimitsFieldRow> LimitsFieldTable(int kind);
// The Analysis Limits dialog template of a kind (its probe-mode variant with `probe`); 0 for
// another kind.
int LimitsDialogTemplate(int kind, bool probe);
// The index of a kind's "Number of Points" field (-1 for another kind).
int LimitsPointsField(int kind);

// Option word bits owned by the limits.
constexpr uint32_t kLimitsOperatingPoint = 0x0040;
constexpr uint32_t kLimitsOperatingPointOnly = 0x0080;
constexpr uint32_t kLimitsRunDataMask = 0x0300;
constexpr int kLimitsRunDataShift = 8;
constexpr uint32_t kLimitsStateVariablesMask = 0x0C00;
constexpr int kLimitsStateVariablesShift = 10;
constexpr uint32_t kLimitsAcStepMask = 0x3000;
constexpr int kLimitsAcStepShift = 12;
constexpr uint32_t kLimitsAutoScaleRanges = 0x8000;

// Run-data modes and state-variable modes of the option word.
constexpr int kRunDataNormal = 0;
constexpr int kRunDataSave = 1;
constexpr int kRunDataRetrieve = 2;
constexpr int kStateVariablesZero = 0;
constexpr int kStateVariablesRead = 1;
constexpr int kStateVariablesLeave = 2;

inline int RunDataMode(uint32_t options) {
  return static_cast<int>((options & kLimitsRunDataMask) >> kLimitsRunDataShift);
}
inline int StateVariablesMode(uint32_t options) {
  return static_cast<int>((options & kLimitsStateVariablesMask) >> kLimitsStateVariablesShift);
}

// The field texts of one kind, as the plot view keeps them.
using LimitsFieldTexts = std::array<std::string, kMaxLimitsFields>;

// Fills every empty field of the kind with its default text; true when any was filled.
bool FillDefaultLimitsFields(int kind, LimitsFieldTexts& texts);

// The values of a limits text "a[,b[,c]]": the first part always, the second and the third when
// their outputs are given. An empty second or third part gives 0 and is not counted; an empty
// second part does not stop the third from being read ("10,,2" gives 10, 0 and 2). `count`
// (when given) gets the number of parts converted. Returns 0 or the first conversion error (the
// outputs of the failed part and those after it are 0). What a writer of the limits as text
// (the SPICE statements) reads them with.
int EvaluateLimitsText(std::string_view text, double* first, double* second, double* third, int* count);
// The same for a run: once a run error has been reported in the run, every output is 0 and the
// result is 0.
int EvaluateLimitsExpression(const RunContext& run, std::string_view text, double* first, double* second,
                             double* third, int* count);

// A field of the kind evaluated for a run: on an error the run error is reported against the
// field (the Analysis Limits dialog opens with it focused) and returned. Once a run error has
// been reported, every output is 0 and the result is 0.
int EvaluateLimitsField(RunContext& run, int kind, const LimitsFieldTexts& texts, int index, double* first,
                        double* second, double* third, int* count);
// The first value of a field, as EvaluateLimitsField.
int EvaluateLimitsValue(RunContext& run, int kind, const LimitsFieldTexts& texts, int index, double* value);
// The field as a count: the value converted to int, at least 5 (5 also on an error).
int EvaluateLimitsCount(RunContext& run, int kind, const LimitsFieldTexts& texts, int index);
