// The design run: turns the requirements of a CFilter into a designed filter. It reads the
// specification of the selected type in its mode, derives the design frequency, gain, ripple,
// steepness, band Q and (from the band edges) the order, checks them, has the stage design of
// the type fill the stages, scales the component values to ohms, farads and henries, writes the
// texts of the ideal response and, when `build` is set, builds the circuit.
#pragma once

class CFilter;

// 0 on success; 15055 after a message shown here or by a stage design; or the code of the stage
// design, the circuit build or a floating-point fault (15060 with the pending error text). A
// run with Quiet set shows no message about the requirements and ends after the order.
int DesignFilter(CFilter& filter, int build);
