// The small-signal stamps of the AC and noise analyses: every entry a device's AC routine writes
// goes through AddAcMatrixReal or AddAcMatrixImag, which record the element on the first pass and
// walk the record on every later pass (so each pass must make exactly the calls of the first).
// The building blocks below are the patterns the devices are made of; adding g between a and b
// means +g at (a, a) and (b, b), -g at (a, b) and (b, a). Node or branch 0 is ground: entries in
// its row or column reach the matrix's scratch element and never the equations.
#pragma once

#include <cstddef>

class EngineState;
struct AcStampState;

// Adds the value to the real (imaginary) part of element (row, column), or of (column, row) while
// the state's AC stamps are transposed. Returns 0, or 15002 when the element or its record can
// not be had.
int AddAcMatrixReal(EngineState& state, int row, int column, double value);
int AddAcMatrixImag(EngineState& state, int row, int column, double value);

// Conductance g between nodes a and b (real parts).
int AddAcConductance(EngineState& state, int a, int b, double g);
// Susceptance (omega C, or any imaginary admittance) between nodes a and b (imaginary parts).
int AddAcSusceptance(EngineState& state, int a, int b, double susceptance);
// Admittance g + j b between nodes a and b: the real entries, then the imaginary ones.
int AddAcAdmittance(EngineState& state, int a, int b, double g, double susceptance);
// Transconductance (gr + j gi) from the control pair (control_plus, control_minus) into the
// output pair: +g at (out+, c+) and (out-, c-), -g at (out+, c-) and (out-, c+). An imaginary part
// of exactly 0 writes no imaginary entries (the pass must then always have 0 there).
int AddAcTransconductance(EngineState& state, int out_plus, int out_minus, int control_plus,
                          int control_minus, double gr, double gi);
// Voltage-source branch k between p and n: +1 at (k, p) and (p, k), -1 at (k, n) and (n, k).
int AddAcBranch(EngineState& state, int branch, int plus, int minus);

// Adds (real, imaginary) to entry `unknown` of the complex right-hand side: the excitation of a
// source (at its branch row for a voltage source; a current source adds -value at its positive
// node and +value at its negative node). Ground (0) is ignored.
void AddAcExcitation(EngineState& state, int unknown, double real, double imaginary);

// The complex solution value of an unknown (ground reads 0).
struct AcValue {
  double real = 0.0;
  double imaginary = 0.0;
};
AcValue AcSolutionValue(const EngineState& state, int unknown);
// The complex difference of two unknowns' solution values.
AcValue AcSolutionDifference(const EngineState& state, int plus, int minus);

// The AC passes of a sweep stamp the fixed entries (real and the same at every frequency, or
// imaginary and omega times a value that is) once and the rest at every point. A kind whose
// devices differ (AcFrequencyUse::kByDevice) asks, for each device, whether the pass under way
// stamps it: `fixed` tells whether the device's entries are all fixed. A device the pass leaves
// out still makes its calls, or skips them with SkipAcCalls, so that the cursor stays in step.
bool AcPassStampsDevice(const EngineState& state, bool fixed);
// Moves the pass past `count` calls of a device it leaves out, writing nothing.
void SkipAcCalls(EngineState& state, size_t count);
// While it lives, the calls of a device (or a walk of devices) that the pass under way leaves
// out move the cursor and write nothing; the calls of a device it stamps write as usual.
class AcDeviceWrites {
 public:
  AcDeviceWrites(EngineState& state, bool fixed);
  ~AcDeviceWrites();
  AcDeviceWrites(const AcDeviceWrites&) = delete;
  AcDeviceWrites& operator=(const AcDeviceWrites&) = delete;

 private:
  AcStampState& ac_;
  bool before_;
};

// Gets the state ready for an analysis: both records emptied, the vectors sized for the engine's
// unknowns and zeroed.
void BeginAcStamping(EngineState& state);
// Starts a pass of the stamps in the state's orientation: the cursor at the head of its record
// (the first pass of an orientation records as it goes).
void BeginAcPass(EngineState& state);
// Ends a pass: the first pass of an orientation marks its record complete; a later pass must have
// made exactly as many calls as the first. Returns 0, or 15002 when the calls differed.
int EndAcPass(EngineState& state);
