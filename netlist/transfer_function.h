// The small-signal DC transfer function of a circuit from an input source to an output
// expression, with the input impedance the source sees and the output impedance at the output.
// They are found by finite differences of operating points: the circuit is solved as it stands
// and again with a source raised by 1e-6, and the differences are divided.
//
// The input source is a part of one of seven kinds: the SPICE current source and the current
// function source (their input quantity is the voltage across them), or the SPICE voltage
// source, the pulse, sine and user-file sources and the voltage function source (their input
// quantity is the current through them). The output impedance is measured for an output
// V(a) or V(a,b), with a test voltage source held at the output's nominal value and then raised
// (the build adds it, TransferTestSource), and for an output I(V) of a voltage source V, raised
// itself; any other output has none ("N/A").
#pragma once

#include <string>

class Circuit;
class RunStatus;
struct TimeSource;

constexpr double kTransferStep = 1e-6;

// The test source of the output impedance: the build adds a voltage source of `value` from the
// node named `plusNode` to the node named `minusNode` (ground when empty), and puts it in `made`.
// `possible` is cleared when a node is unknown or the source cannot be made; `heldByVoltageSource`
// is set when a voltage source of the circuit already joins the two nodes (the output impedance
// is then 0 and nothing is added).
struct TransferTestSource {
  std::string plusNode;
  std::string minusNode;
  double value = 0.0;
  TimeSource* made = nullptr;
  bool possible = true;
  bool heldByVoltageSource = false;
};

struct TransferFunctionResult {
  bool sourceFound = false;  // the input names a source of the seven kinds that can be raised
  int error = 0;             // the first run's or expression's error (0 when none)
  double transferFunction = 0.0;
  double inputImpedance = 0.0;
  double outputImpedance = 0.0;
  // The three results as the program shows them: "%g", "inf", "N/A", "0", "Error", "Bad source."
  // or an error's message text; empty when there is none.
  std::string transferText;
  std::string inputImpedanceText;
  std::string outputImpedanceText;
};

// Computes the three results of the output expression against the named input source. Build and
// run errors are shown where they happen (the result's texts say "Error" then). Returns 0 or the
// first error. Its runs show on `status` (the program's when null).
int ComputeTransferFunction(Circuit& circuit, const std::string& output, const std::string& inputSource,
                            TransferFunctionResult& result, RunStatus* status = nullptr);

// The lines the results are written in (the schematic's grid text, the numeric output):
// "Output Expression =...", "Input Source Name =..." and each result that has a text, joined
// with CR LF.
std::string TransferFunctionText(const std::string& output, const std::string& inputSource,
                                 const TransferFunctionResult& result);
