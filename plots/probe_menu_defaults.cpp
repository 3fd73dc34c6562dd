#include "plots/probe_menu_defaults.h"

#include "core/program_state.h"

std::array<ProbeMenuRecord, 3> ProbeMenuRecords{};

// Command ids with their menu texts:
//   16005 "Many Traces", 16007 "Save V and I Only";
//   transient X: 16019 "Voltage" .. 16029 "Time"; Y: 16008 "Voltage" .. 16018 "Time";
//   AC X: 16041 "Voltage" .. 16045 "Frequency", functions 16046 "Magnitude" .. 16051 "Imag Part";
//   AC Y: 16030 "Voltage" .. 16034 "Frequency", functions 16035 "Magnitude" .. 16040 "Imag Part"
//   (16036 "Magnitude(dB)"); DC X: 16055 "Voltage" .. 16057 "Power"; Y: 16052 "Voltage" ..
//   16054 "Power".
// clang-format off
constinit const std::array<ProbeMenuRecord, 3> ProbeMenuDefaults = {{
    // trace, save, selectors per axis, separate analog and digital,
    // X and Y {variable, function, scale, first variable, first function, last variable,
    // last function}, graph group
    {16005, 16007, 1, 0, {16029, 0,     2, 16019, 0,     16029, 0},     {16008, 0,     2, 16008, 0,     16018, 0},     1},  // transient
    {16005, 16007, 2, 0, {16045, 16046, 1, 16041, 16046, 16045, 16051}, {16030, 16036, 2, 16030, 16035, 16034, 16040}, 1},  // AC
    {16005, 16007, 1, 0, {16055, 0,     2, 16055, 0,     16057, 0},     {16052, 0,     2, 16052, 0,     16054, 0},     1},  // DC
}};
// clang-format on

void ResetProbeMenuDefaults() { ProbeMenuRecords = ProbeMenuDefaults; }

namespace {

const ProgramStateJoin kProbeMenuJoin(&ResetProbeMenuDefaults);

}  // namespace
