// The final node numbers of a netlist: after expansion the analog and the digital nodes are
// numbered apart, each in a dense range of its own (analog 1.., ground 0; digital 1..), and
// every pin takes the number of its node in its own domain.
#pragma once

class Circuit;
struct NetlistBuildState;

// Numbers the nodes of the circuit's parts: a node is analog or digital by the first pin that
// touches it (every node analog with `all_analog`), ground stays 0, and each pin gets its node's
// new number, or -1 while `netlist` builds a run (0 otherwise) when the pin's domain is not its
// node's. Sets the circuit's analog and digital node counts and names the analog nodes. 0, or
// 15055 after memory ran out (reported).
int NumberNetlistNodes(NetlistBuildState& netlist, Circuit& circuit, bool all_analog);

// A part with a pin on node -1 (analog and digital pins met without an interface) is an error
// naming the part and the pin. 0 or 15055 after the message.
int CheckPinDomains(Circuit& circuit);
