// The two variables of a DC sweep and how each one steps through its range. Variable 1 is swept
// for every value of variable 2, and every sweep of variable 1 makes one curve. A variable is an
// independent source's value, a PARAM of the circuit, the temperature or one parameter of a
// named model; it steps automatically (variable 1 only: the step follows the change of the first
// plotted curve), linearly, logarithmically (the step is a ratio) or through a list of values.
//
// A range text is "end,start[,step]": the sweep starts at the second number and runs towards the
// first. The stepping of one variable: Init puts the value one step before the start, Advance
// moves it one step on, Clamp keeps it inside the range, and HasMore tells whether the end is
// still ahead.
#pragma once

#include <string>
#include <vector>

// Kinds of sweep variable.
constexpr int kSweepVariableNone = 0;
constexpr int kSweepVariableParam = 1;
constexpr int kSweepVariableTemperature = 2;
constexpr int kSweepVariableModelParameter = 3;
constexpr int kSweepVariableSource = 4;

struct DcSweepVariable {
  int kind = kSweepVariableNone;
  int method = 0;  // kDcSweepAuto/None, kDcSweepLinear, kDcSweepLogarithmic or kDcSweepList
  std::string name;  // the variable's name text as typed
  double end = 0.0;
  double start = 0.0;
  double step = 0.0;         // the current step (a ratio for Log)
  double nominalStep = 0.0;  // the step the range asks for
  std::vector<double> list;  // List: the values in order
  int count = 0;             // List: the number of values; otherwise the number of points
  int index = 0;             // List: the next value
  double value = 0.0;        // the current value
  // A model parameter: the model's name, the parameter's row and the model type.
  std::string modelName;
  int modelParameter = -1;
  int modelType = -1;
  std::string paramName;    // a PARAM: the definition's name
  double* target = nullptr;  // a source: its value field
  double savedValue = 0.0;   // a source: its value before the run, put back after it
};

// The step of a variable from its range (not for List): a step of 0 becomes the default (Log:
// the ratio that makes ten points of the range; Linear and Auto: 2% of the range for variable
// 1, 10% for variable 2); Log ranges are checked; Linear and Log steps are normalised to point
// from the start towards the end and never beyond it. Returns 0 or the id of the message that
// refuses the range: 13583 for ends that are no finite numbers, 13585, 13586 or 13587 for Log.
int SetupSweepStep(DcSweepVariable& variable, bool first_variable);

// The number of points of a sweep (Auto 1; Linear round(|range / step|) + 1, 1 for a zero step;
// Log trunc(ln(end / start) / ln(step)) + 2; List its count) into `count`. A step that is not
// positive becomes 1 (for the variable's progress share only).
void CountSweepPoints(DcSweepVariable& variable);

// Before a run: the current step goes back to the nominal one. Returns 0, or for Log 13587 for a
// start or end of 0 and 13585 for ends of different sign.
int PrepareSweepStep(DcSweepVariable& variable);

// The value one step before the start (Auto starts with a hundredth of the nominal step); List
// takes its first value.
void InitSweepValue(DcSweepVariable& variable);
// One step on; List takes its next value.
void AdvanceSweepValue(DcSweepVariable& variable);
// Keeps the value inside the range (not for List).
void ClampSweepValue(DcSweepVariable& variable);
// Whether the value is still short of the end in the sweep's direction by more than 1e-4 of a
// nominal step; for List, whether values are left.
bool HasMoreSweepValues(const DcSweepVariable& variable);

// The next value of a sweep of which `done` values were taken: the first value, or one step
// on. False when the sweep is over: the end was reached, a range whose ends are equal (not a
// List) gave its one value, or the step no longer moves the value.
bool StepToNextSweepValue(DcSweepVariable& variable, int done);

// Linear: the step made to point from `from` towards `to` and no longer than the range. Log (a
// ratio): a ratio below 1 is inverted, then the ratio is made to point towards `to` and no larger
// than the range's ratio; a ratio of 0 or less is left for the Log check to refuse.
double NormalizeStepValue(double from, double to, double step, bool log);
// The Log check: 13586 for a ratio of 0, 1 or less than 0; 13587 for a from or to of 0; 13585
// for a from and to of different sign; else 0.
int CheckLogStepRange(double from, double to, double step);
