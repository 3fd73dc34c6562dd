// The DC sweep's variables bound to a built circuit: a source by its part name (the independent
// voltage and current sources, and the pulse, sine and user sources once their value field can
// be set), a parameter of the models of a type and name, and a PARAM of the circuit's
// definitions.
#pragma once

#include "engine/dc_sweep_targets.h"

class Circuit;

class NetlistDcSweepTargets : public DcSweepTargets {
 public:
  explicit NetlistDcSweepTargets(Circuit& circuit) : circuit_(circuit) {}

  int Resolve(const SweepVariableText& text, DcSweepVariable& variable) override;
  int Apply(EngineState& state, const DcSweepVariable& first, const DcSweepVariable& second,
            double celsius) override;

 private:
  Circuit& circuit_;
};
