// What a DC sweep needs of the built circuit, which the engine cannot see: finding what a
// variable's name names (a source's value field, a model's parameter, a PARAM) and bringing the
// models and devices to the current values of the variables that are not sources. The netlist
// layer implements it over the circuit of the run (netlist/dc_sweep_targets.h).
#pragma once

class EngineState;
struct DcSweepVariable;
struct SweepVariableText;

class DcSweepTargets {
 public:
  virtual ~DcSweepTargets() = default;

  // Binds a source, model-parameter or PARAM variable whose text was read: a source's target
  // becomes its value field; a model parameter keeps its model type, name and parameter row.
  // Returns 0, or the id of the message that refuses it (not shown; the pending error text may
  // hold particulars).
  virtual int ResolveSweepVariable(const SweepVariableText& text, DcSweepVariable& variable) = 0;

  // The models back to their values as parsed, the model-parameter variables' current values
  // written into every model of their type and name, then the models and devices brought to
  // `celsius`. A PARAM variable's value needs the circuit built again: the source variables
  // then get the new circuit's value fields as their targets, with their current values written.
  // Returns 0 or an error whose particulars are pending.
  virtual int ApplySweepValues(EngineState& state, DcSweepVariable& first, DcSweepVariable& second, double celsius) = 0;
};
