// Function sources: a current (code 35) or voltage (code 37) source whose value is an
// expression of node voltages and branch currents. Each load linearises the expression around
// the present iterate: the slope by each unknown it reads comes from a numerical derivative,
// stamped as a controlled source, and the rest goes to the right-hand side. The AC stamps use the
// slopes of the operating point.
#pragma once

#include <memory>
#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "expr/expr_compiled.h"

class EngineState;
class MessageComponent;

// An unknown the expression reads: its solution index (a node or a branch row) and the slope of
// the last load.
struct FunctionSourceDependency {
  int index = 0;
  double slope = 0.0;
  double slopeImaginary = 0.0;  // the FREQ expression's complex slope at the present frequency
};

struct FunctionSource : DeviceRecord {
  std::unique_ptr<CRPNHeader> expression;  // the value, compiled after the build
  // AC runs only: the FREQ expression, the small-signal value in place of the main expression,
  // with the unknowns it reads; and the NOISE_EXPRESSION, the density of a noise source between
  // the output nodes. Null when the part gives none.
  std::unique_ptr<CRPNHeader> acExpression;
  std::vector<FunctionSourceDependency> acDependencies;
  std::unique_ptr<CRPNHeader> noiseExpression;
  double acConstant[2] = {0.0, 0.0};  // what the FREQ expression's slopes leave (re, im)
  int outPlus = 0;
  int outMinus = 0;
  int sourceKind = 35;  // 35 current output, 37 voltage output
  int branch = 0;       // voltage output only
  double value = 0.0;   // the output of the last load
  std::vector<FunctionSourceDependency> dependencies;
  double previousValue = 0.0;
  double generatedPower = 0.0;
  double outputCurrent = 0.0;
  // The source raises its value by 1e-6 while a transfer-function run takes it as its input.
  bool transferInput = false;
  // The expression reads the time history (delays, integrals, derivatives, STP and its like).
  bool timeFunction = false;
  const MessageComponent* owner = nullptr;  // the part messages name
  double acCurrent[2] = {0.0, 0.0};

  bool VoltageOutput() const { return sourceKind == 37; }
  int BranchRowCount() const override { return VoltageOutput() ? 1 : 0; }
  void SetFirstBranchRow(int row) override { branch = row; }
};

int SetupFunctionSources(EngineState& state, DeviceList& list);
// 0, 15055 after an evaluation error was shown against the source's part, or an error code.
int LoadFunctionSources(EngineState& state, DeviceList& list);
// The small-signal stamps: the slopes of the operating point; or, for a source with a FREQ
// expression or a main expression that reads the frequency, that expression's complex slopes
// at the present frequency with its remaining constant part as the excitation.
int LoadFunctionSourcesAc(EngineState& state, DeviceList& list);
// The noise sources of the sources with a NOISE_EXPRESSION: its value at the present frequency,
// when not 0, between the output nodes. 15055 after an evaluation error was shown.
int AddFunctionSourceNoise(EngineState& state, DeviceList& list);
int ComputeFunctionSourceAcCurrents(EngineState& state, DeviceList& list);
// A voltage output joins its output nodes at DC.
void FunctionSourceDcPaths(const DeviceRecord& device, DcPathSink& sink);
