// The level-3 opamp: a macro model of the Boyle kind made of ordinary devices (an input pair of
// bipolar transistors or JFETs with their tail current source, controlled sources for the gain
// and the output stage, the pole capacitors, resistors and the limiting diodes). The opamp record
// keeps the elements whose values the run's set-up rewrites at each temperature.
#pragma once

class Circuit;
struct NetlistBuildState;
struct OpampDevice;

// The macro's nodes: the opamp's five pins.
struct OpampMacroPins {
  int plusInput = 0;
  int minusInput = 0;
  int veeNode = 0;
  int outputNode = 0;
  int vccNode = 0;
};

// Builds the macro of `op` (its model already bound) on fifteen new internal nodes. 0; the
// model check's message id (pending, naming the part) when the model makes no working macro,
// before any element is made; 15055 after memory ran out (reported).
int BuildOpampMacro(NetlistBuildState& build, Circuit& circuit, const OpampMacroPins& pins, OpampDevice& op);
