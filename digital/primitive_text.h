// The digital primitives whose behaviour is a text of their own: LOGICEXP (a LOGIC text of
// assignments), PINDLY (a PINDELAY text of output delay rules and timing checks) and CONSTRAINT
// (a CONSTRAINT text of timing checks). Each text is read once per netlist build into the
// primitive's run record; the evaluator (digital/primitive_output.cpp) runs the records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "digital/digital_state.h"
#include "expr/digital_expr.h"
#include "expr/expr_digital_ops.h"

struct ExprContext;

// Kinds of the names of a primitive's text.
constexpr int kPrimitiveNameInput = 1;
constexpr int kPrimitiveNameOutput = 2;
constexpr int kPrimitiveNameTemporary = 8;

struct PrimitiveName {
  std::string name;  // upper-cased
  int kind = kPrimitiveNameInput;
};

// The pins of the primitive in pin order, then the temporaries of its text as they are first
// assigned. Look-ups ignore case.
struct PrimitiveNameTable {
  std::vector<PrimitiveName> names;
  int Count() const { return static_cast<int>(names.size()); }
};

// Section codes of the entries of PINDELAY and CONSTRAINT texts.
constexpr int kCheckBoolean = 1;
constexpr int kCheckSetupHold = 2;
constexpr int kCheckWidth = 3;
constexpr int kCheckFrequency = 4;
constexpr int kCheckGeneral = 5;
constexpr int kCheckPinDelay = 6;
constexpr int kCheckTristate = 7;

// Enable polarities of a TRISTATE section.
constexpr int kEnableHigh = 1;
constexpr int kEnableLow = 2;

// A time of a check: as given (seconds) and in ticks of the run.
struct CheckTime {
  double seconds = 0.0;
  uint32_t ticks = 0;
};

// The order of the nine times of a SETUP_HOLD entry.
enum SetupHoldTime : int {
  kSetupTime, kSetupTimeHigh, kSetupTimeLow, kHoldTime, kHoldTimeHigh, kHoldTimeLow,
  kReleaseTime, kReleaseTimeLowHigh, kReleaseTimeHighLow, kSetupHoldTimeCount
};

// A DATA pin of a SETUP_HOLD entry with the changes it has seen.
struct SetupHoldData {
  int32_t pin = -1;
  int32_t lastLevel = -1;
  uint32_t lastChange = 0;
  uint32_t changeBefore = 0;
};

// One entry of a PINDELAY or CONSTRAINT text (one section or statement), with what the checks
// keep of it during a run.
struct TimingCheckEntry {
  int32_t kind = 0;
  std::vector<DigitalExprOp> ops;  // the BOOLEAN value, the WHEN condition, or the delay rule
  std::string message;             // MESSAGE, written after each report
  int32_t errorLimit = 0;          // reports allowed (ERRORLIMIT, DIGERRDEFAULT when not given)
  int32_t reports = 0;
  int32_t target = -1;  // BOOLEAN: the name that receives the value
  // SETUP_HOLD
  int32_t clockEdge = 1;  // 1 LH, 0 HL
  int32_t clockPin = -1;
  int32_t clockLevel = -1;
  uint32_t clockChange = 0;
  std::vector<SetupHoldData> data;
  std::array<CheckTime, kSetupHoldTimeCount> times{};
  // WIDTH and FREQ
  int32_t nodePin = -1;
  CheckTime minHigh, minLow;
  uint32_t becameHigh = 0, becameLow = 0;
  double minFrequency = 0.0, maxFrequency = 0.0;
  CheckTime minPeriod, maxPeriod;
  uint32_t highSide = 0, lowSide = 0;
  int32_t minFrequencyArmed = 1, maxFrequencyArmed = 1;
  // PINDLY and TRISTATE: the enable (none below 0) and the outputs the rule times.
  int32_t enableMode = 0;
  int32_t enablePin = -1;
  std::vector<int32_t> outputPins;
};

// A pin's state at the last accepted analog point and at its latest evaluation.
struct PinHistory {
  int32_t acceptedTick = 0, acceptedState = 0, acceptedTransition = 4;
  int32_t currentTick = 0, currentState = 0, currentTransition = 4;
};

// The transition from old to new state, by level: 4 none, 1 to high, 2 to low, 3 to high
// impedance.
int TransitionCode(int new_state, int old_state);

// One assignment of a LOGIC text: the value of its ops goes to local `target`.
struct LogicAssignment {
  std::vector<DigitalExprOp> ops;
  int32_t target = -1;
};

struct LogicExpPrimitive {
  int32_t device = 0;
  int32_t inputCount = 0;
  PrimitiveNameTable names;
  std::vector<LogicAssignment> assignments;
  std::vector<uint8_t> locals;  // one level per name
};

// What the evaluator keeps of one path of a PINDLY primitive.
struct PinDelayPath {
  DelayTriplet delay;  // in ticks, from the last evaluation of the path's rule
  DigitalState value = kStrongUnknown;
  uint8_t low = 0, high = 0;
};

struct PinDelayPrimitive {
  int32_t device = 0;
  int32_t pathCount = 0;
  int32_t inputLikeCount = 0;  // paths + enables + references
  int32_t enableCount = 0;
  PrimitiveNameTable names;
  std::vector<PinDelayPath> paths;
  std::vector<PinHistory> histories;  // one per input-like pin
  std::vector<PinChangeRecord> changes;  // the histories as the expressions read them
  std::vector<TimingCheckEntry> entries;
  std::vector<uint8_t> locals;
};

struct ConstraintPrimitive {
  int32_t device = 0;
  int32_t pinCount = 0;
  PrimitiveNameTable names;
  std::vector<PinHistory> histories;
  std::vector<PinChangeRecord> changes;
  std::vector<TimingCheckEntry> entries;
  std::vector<uint8_t> locals;
};

using DigitalTextPrimitive = std::variant<LogicExpPrimitive, PinDelayPrimitive, ConstraintPrimitive>;

// A failure of a text: the message id and its arguments, or 15060 when the expression compiler
// left the message as the pending text.
struct PrimitiveTextError {
  int id = 0;
  std::vector<std::string> args;
};

// What a reader needs of the primitive: its pin names in pin order, how many of them come first
// as inputs (LOGICEXP: the inputs; PINDLY: the paths, then `enables` enable pins and
// `references` reference pins; CONSTRAINT: all), the analysis mask for the compiler and
// DIGERRDEFAULT.
struct PrimitivePins {
  std::vector<std::string> names;
  int32_t inputs = 0;
  int32_t enables = 0;
  int32_t references = 0;
  uint32_t analysisMask = 1;
  int32_t errorDefault = 20;
  // The expression context the texts compile in: the run's, whose analysis the mask names; null
  // outside a run (each compile then works in a context of its own). The compiled texts become
  // digital ops, which keep no address of it: it needs to last only the read.
  ExprContext* expressions = nullptr;
};

// Read a text into the record; 0, 15002 (no memory) or 15055 with `error` filled.
int ParseLogicExpPrimitive(const PrimitivePins& pins, const std::string& text, LogicExpPrimitive& record,
                           PrimitiveTextError& error);
int ParsePinDelayPrimitive(const PrimitivePins& pins, const std::string& text, PinDelayPrimitive& record,
                           PrimitiveTextError& error);
int ParseConstraintPrimitive(const PrimitivePins& pins, const std::string& text, ConstraintPrimitive& record,
                             PrimitiveTextError& error);
