// The DC sweep's variables bound to a built circuit: a source by its part name (the independent
// voltage and current sources, and the pulse, sine and user sources once their value field can
// be set), a parameter of the models of a type and name, and a PARAM of the circuit's
// definitions, which the circuit is built again with at each point.
#pragma once

#include <functional>

#include "engine/dc_sweep_targets.h"

class Circuit;
class RunContext;
struct NetlistBuildState;

class NetlistDcSweepTargets : public DcSweepTargets {
 public:
  // Builds the simulator's circuit again into the engine state (a PARAM sweep needs one at each
  // point); 0 or an error already shown.
  using Rebuild = std::function<int(EngineState& state)>;
  NetlistDcSweepTargets(NetlistBuildState& build, RunContext& run, Circuit& circuit, Rebuild rebuild = nullptr)
      : build_(build), run_(run), circuit_(circuit), rebuild_(std::move(rebuild)) {}
  ~NetlistDcSweepTargets() override;

  int ResolveSweepVariable(const SweepVariableText& text, DcSweepVariable& variable) override;
  int ApplySweepValues(EngineState& state, DcSweepVariable& first, DcSweepVariable& second, double celsius) override;

 private:
  // Builds the circuit with the PARAM's value and binds the source variables to the new
  // circuit.
  int RebuildWithParam(EngineState& state, const DcSweepVariable* param, DcSweepVariable& first,
                       DcSweepVariable& second);

  NetlistBuildState& build_;  // the build the circuit is built in, which reads the swept PARAM
  RunContext& run_;  // the run the circuit is built into
  Circuit& circuit_;
  Rebuild rebuild_;
  bool swept_ = false;  // the circuit is built with a swept PARAM's value
};
