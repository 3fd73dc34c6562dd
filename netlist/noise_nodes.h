// The node pairs of a noise analysis, from the texts of its limits: the Noise Input names the
// source the input noise is referred to, the Noise Output names the node pair the output noise is
// measured across ("node" or "node,node"). Both are resolved once the circuit is built; a name
// that finds nothing stops the run with a run error naming the text.
#pragma once

#include <string_view>

class Circuit;
class EngineState;
class RunContext;
struct RunInputs;

// "%ESource not found." and "%EIllegal node name."
constexpr int kNoiseSourceNotFound = 13530;
constexpr int kNoiseIllegalNodeName = 13561;

// The source of the input noise: its two nodes (the second 0 when both are the same node), and
// whether the input noise is referred to a magnitude of 1 (pulse, sine and user sources; a SPICE
// source's AC magnitude is taken by its AC stamp instead).
struct NoiseInputSource {
  int first = 0;
  int second = 0;
  bool unitMagnitude = false;
};

// Finds the part the Noise Input text names, which must be a SPICE V or I source or a pulse, sine
// or user source, among the parts built into `run`. Returns 0, or 15055 after reporting "Source
// not found." as a run error of `run` on the Noise Input field. Does nothing (returns 15055) while
// a fatal error of the run is pending.
int FindNoiseInputSource(RunContext& run, Circuit& circuit, std::string_view text, NoiseInputSource& source);

// The node of a name (0 for ground), or -1 after reporting "Illegal node name." as a run error
// of `run` on the Noise Output field, with the name.
int NoiseNodeIndex(RunContext& run, Circuit& circuit, std::string_view name);

// Splits the Noise Output text at its first comma into the first node and the second (none: 0);
// the same node twice gives that node and ground. Returns 0, or 15055 after a reported error or
// while a fatal error of the run is pending.
int ParseNoiseOutputNodes(RunContext& run, Circuit& circuit, std::string_view text, int& first, int& second);

// The AC run's resolver of the noise texts (engine/ac_run.h), bound to the circuit of the run:
// the Noise Output and Noise Input texts of the run's AC limits, on `circuit`, built into the
// state's run. A pulse, sine or user input source sets the state's noise input gain to 1.
// Returns 0 or 15055 (reported).
int ResolveNoiseNodes(Circuit& circuit, EngineState& state, const RunInputs& inputs, int& output_plus,
                      int& output_minus, int& input_plus, int& input_minus);
