// Polynomial controlled sources: the output of a G (voltage-controlled current), F
// (current-controlled current), E (voltage-controlled voltage) or H (current-controlled voltage)
// source is a polynomial of n controlling inputs, F = p0 + p1 x1 + ... + pn xn + p x1^2 +
// p x1 x2 + ..., its terms in the order of rising total degree and, within a degree, falling
// exponents of the first inputs. Each Newton iteration loads the source linearised at the
// present inputs: the partial derivatives as gains and the rest as a constant.
#pragma once

#include "engine/device_kinds.h"
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/device_list_table.h"

class EngineState;

// The polyKind of each letter: the definition codes of the four kinds.
constexpr int kPolyKindG = 50;
constexpr int kPolyKindF = 51;
constexpr int kPolyKindE = 52;
constexpr int kPolyKindH = 53;

struct PolyInput {
  double controlValue = 0.0;  // the input's value in the present iteration
  double initialValue = 0.0;  // the value used at the start of an operating point
  int ctrlPlus = 0;           // controlling plus node; F and H: the controlling source's branch row
  int ctrlMinus = 0;          // controlling minus node; 0 for F and H
  double slope = 0.0;         // dF/dx of this input, written by the load
  std::string controlName;    // F and H: the controlling source's name until it is bound
};

struct PolySource : DeviceRecord {
  int outPlus = 0;
  int outMinus = 0;
  double value = 0.0;  // the output of the last load
  int polyKind = kPolyKindG;
  int outBranch = 0;   // E and H: the output branch row
  int coefCount = 0;   // index of the last coefficient
  std::vector<double> coefs;   // 1..coefCount: p0, p1, ...
  int inputCount = 0;
  std::vector<PolyInput> inputs;  // 1..inputCount
  // Devices the builders tie to the source (the first is the owning device, if any); of a
  // current-controlled source made by program code, the voltage source in word k - 1 gives input
  // k its branch row once the rows are numbered (ResolvePolyControlSources).
  std::array<DeviceRecord*, 5> deviceWords{};
  int scope = 0;
  double generatedPower = 0.0;
  double outputCurrent = 0.0;  // the output current of the last load (E and H: the branch's)
  // The small-signal output current after an AC solve (real, imaginary).
  std::array<double, 2> acCurrent{};

  bool VoltageOutput() const { return polyKind == kPolyKindE || polyKind == kPolyKindH; }
  bool CurrentControlled() const { return polyKind == kPolyKindF || polyKind == kPolyKindH; }
  int BranchRowCount() const override { return VoltageOutput() ? 1 : 0; }
  void SetFirstBranchRow(int row) override;
};

// Advances the exponent vector (entries 1..n of `e`) to the next term.
void NextPolyExponents(std::span<int> e, int n);
// x to the integer power e (1 for e = 0, also at x = 0).
double PolyPower(double x, int e);
// k = 0: the output at the inputs' present values; k >= 1: its partial derivative by input k.
// Results are held within 1e-30 .. 1e30 in magnitude (0 stays 0).
double PolyValue(const PolySource& source, int k);

int SetupPolySources(EngineState& state, DeviceList& list);
int LoadPolySources(EngineState& state, DeviceList& list);

// The small-signal stamps: each input a controlled source of the kind whose gain is the
// polynomial's slope at the operating point (E and H share their output branch). The current
// pass stores the output current: the sum of the terms for G and F, the branch's for E and H.
int LoadPolySourcesAc(EngineState& state, DeviceList& list);
int ComputePolySourceAcCurrents(EngineState& state, DeviceList& list);

// A POLY E or H output is a voltage-defined branch: it joins its output nodes at DC (the check
// that every node reaches ground).
void PolySourceDcPaths(const DeviceRecord& device, DcPathSink& sink);
