// File menu's "Load &MC File...": the failure reports of a Monte Carlo analysis's numeric output
// file (app/monte_carlo_failed_cases.h) each open as a copy of the circuit in a schematic window
// of its own, named after the circuit with a counter, whose failing models carry the failing
// values; the copies are left unsaved for the user to run and keep.
#pragma once

class QWidget;

constexpr int kCommandLoadMonteCarloFile = 17106;

void LoadMonteCarloFile(QWidget* owner);
