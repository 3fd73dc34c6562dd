// The two kinds of circuit: a schematic, and a text circuit (a SPICE netlist in a text window).
// Circuit files and circuits both use them.
#pragma once

constexpr int kCircuitSchematic = 1;
constexpr int kCircuitText = 2;
