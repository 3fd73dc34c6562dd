// Numbering of the simulator's branch unknowns. The solution vector holds the node voltages
// first (node 1 to the node count), then the inductor currents (numbered by the netlist build),
// then the branch currents of the devices that need one: voltage sources, current-sensing
// controlled sources, transmission lines, DAC outputs.
#pragma once

#include "engine/device_list_table.h"

// The branch rows of a controlled source by its SPICE letter: G (current out, voltage in) none,
// F (current out, current in) one, E (voltage out) one, H (voltage out, current in) two; the
// table, Laplace formula and Laplace table sources follow the same rule. -1 for another letter.
int ControlledSourceBranchRows(char letter);

// Gives each device of the branch-carrying lists, list by list, its next branch row(s), counting
// on from the node count plus the number of inductors. Returns the last row given: the number
// of unknowns.
int NumberStateVariables(DeviceLists& lists, int node_count);

// NumberStateVariables, doubled for an AC analysis (`running_kind` 1: real and imaginary parts).
int CountStateVariables(DeviceLists& lists, int running_kind, int node_count);
