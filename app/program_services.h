// The services of the program that the headless layer provides, set up in one place. Each
// service is an interface or a function slot that a lower layer calls through:
//   - the character class and case tables (core/char_class.h);
//   - the function bodies of the expression evaluator (expr/expr_functions.h), so that number
//     fields read while the settings load may hold expressions such as SIN(1);
//   - the message function's netlist hook, through which an error message fails the netlist
//     build in progress (netlist/netlist_build_state.h);
//   - the device kinds table, through which the engine's passes reach each device kind's
//     routines (models/device_kind_table.h);
//   - the part builders, one per kind of part the netlist build can make devices of
//     (netlist/part_builders.h);
//   - the run status, the program-wide recording status until a windowed one is set
//     (engine/run_status.h).
// The windowed program calls it first when it starts (batch starts included) and then puts its
// own windowed services over it (the message box sink, the active window). Every test program's
// main calls it before the tests run; a test replaces one service with a ScopedOverride
// (core/scoped_override.h).
#pragma once

class ConvertedLibraryName;

void InstallProgramServices();

// The start-up steps after the settings file is chosen, shared by the windowed program and a
// batch run without a display: the settings are read, the device lists made (each with its
// installed kind's records), the random generator seeded and the program's libraries loaded (a library that cannot be read has shown
// its message). An old component library is converted under the name the chooser gives.
void LoadProgramData(ConvertedLibraryName* chooser = nullptr);
