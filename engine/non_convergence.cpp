/*
 * Keeps a short list of what failed in an iteration and turns it into text only when a report is
 * asked for. Recording stores just a device pointer or node number, a reason code and one value.
 * Names and further device values are looked up by the report, so the recorded devices must still
 * exist then. The entry count in the state decides which part of the list is valid.
 */
#include "engine/non_convergence.h"

#include <array>
#include <cstdio>

#include "engine/engine_state.h"

namespace {

// The line of each reason code (1 to 32), with the number of the device's own values that follow
// the entry's value. The name is the first argument of every line but the node line (code 25).
struct ReasonLine {
  // The conversions must match the form: the arguments pass through snprintf, where a missing or
  // wrongly typed one is undefined behaviour.
  const char* format;
  int form;  // 0: name only; 1: name, entry value; 2: name, entry value, device value;
             // 3: name and four device values; 4: name and one device value; 5: the node line
};

// Indexed directly by reason code, so the order is fixed and the null line fills code 0. A new
// code needs a line at its own index, a larger array and a wider range check in
// ReportNonConvergence.
constexpr std::array<ReasonLine, 33> kReasonLines = {{
    {nullptr, 0},
    {"Mosfet %s failed pn check...vbs=%g vbd=%g vcrit_s=%g vcrit_d=%g ", 3},
    {"Mosfet %s failed idhat=%3.6e id=%3.6e", 2},
    {"Mosfet %s failed ibhat=%3.6e ibs+ibd=%3.6e ", 2},
    {"Mosfet %s failed drain current test cdhat=%3.6e Idtot=%3.6e", 2},
    {"Mosfet %s failed vds reversal check...vds=%g", 4},
    {"Diode %s failed pn junction test.", 0},
    {"Diode %s failed cdhat=%3.6e id=%3.6e", 2},
    {"JFET %s failed pn junction test.", 0},
    {"JFET %s failed gate current test ighat=%3.6e ig=%3.6e", 2},
    {"JFET %s failed drain current test idhat=%3.6e id=%3.6e", 2},
    {"GaAsFET %s failed pn junction test.", 0},
    {"GaAsFET %s failed gate current test ighat=%3.6e ig=%3.6e", 2},
    {"GaAsFET %s failed drain current test idhat=%3.6e id=%3.6e", 2},
    {"BIPOLAR %s failed pn junction test.", 0},
    {"BJT %s failed collector current test cchat=%3.6e ic=%3.6e", 2},
    {"BJT %s failed base current test ibhat=%3.6e ib=%3.6e", 2},
    {"BJT %s failed CS junction current test cshat=%3.6e ibs=%3.6e", 2},
    {"SWITCH %s", 0},
    {"Inductor %s", 0},
    {"Inductor %s M=%3.6e", 1},
    {"Inductor %s V=%3.6e", 1},
    {"Inductor %s Value=%3.6e", 1},
    {"Poly source %s failed iterative check, value=%3.6e", 1},
    {"Poly source %s failed input check.", 0},
    {"Failed On node %s %3.6e", 5},
    {"Resistor %s Value=%3.6e", 1},
    {"Capacitor %s Value=%3.6e", 1},
    {"Laplace Source %s", 0},
    {"Table %s", 0},
    {"Table3 %s", 0},
    {"Function Source %s", 0},
    {"Sample And Hold %s", 0},
}};

std::string EntryLine(const NonConvergenceEntry& entry, NonConvergenceNames& names) {
  const ReasonLine& line = kReasonLines[static_cast<size_t>(entry.code)];
  // Starts as zeros, so an entry without a device prints 0 for the device values.
  std::array<double, 4> device{};
  std::string name;
  if (line.form == 5) {
    name = names.NodeName(entry.node);
  } else {
    name = names.DeviceName(entry.device);
    // Asked at report time, so the line shows what the device gives then, not a copy from the
    // moment of failure.
    if (entry.device != nullptr) entry.device->NonConvergenceValues(entry.code, device);
  }
  const char* text = name.c_str();
  char buffer[512];
  switch (line.form) {
    case 0:
      std::snprintf(buffer, sizeof buffer, line.format, text);
      break;
    case 1:
    case 5:
      std::snprintf(buffer, sizeof buffer, line.format, text, entry.value);
      break;
    case 2:
      std::snprintf(buffer, sizeof buffer, line.format, text, entry.value, device[0]);
      break;
    case 3:
      std::snprintf(buffer, sizeof buffer, line.format, text, device[0], device[1], device[2],
                    device[3]);
      break;
    // Form 4 leaves out the entry's value: code 5 prints only the first device value, as vds.
    default:
      std::snprintf(buffer, sizeof buffer, line.format, text, device[0]);
      break;
  }
  return buffer;
}

}  // namespace

// Only the count goes back to 0; old entries and the failure time stay in the state until
// overwritten.
void ClearNonConvergence(EngineState& state) { state.nonConvergenceEntries = 0; }

void RecordNonConvergence(EngineState& state, const DeviceRecord* device, int code, double value) {
  // A full list keeps its earliest entries, and the failure time is then left alone too.
  if (state.nonConvergenceEntries >= kNonConvergenceListLimit) return;
  state.nonConvergence[static_cast<size_t>(state.nonConvergenceEntries++)] = {device, 0, code,
                                                                               value};
  state.failureTime = state.time;
}

void RecordNodeNonConvergence(EngineState& state, int node, double previous_value) {
  if (state.nonConvergenceEntries >= kNonConvergenceListLimit) return;
  state.nonConvergence[static_cast<size_t>(state.nonConvergenceEntries++)] = {
      nullptr, node, kNonConvergenceNode, previous_value};
  state.failureTime = state.time;
}

std::vector<std::string> ReportNonConvergence(const EngineState& state, NonConvergenceNames& names,
                                              bool time_line) {
  std::vector<std::string> lines;
  if (state.nonConvergenceEntries == 0) return lines;
  if (time_line) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "At Time= %g the following devices failed to converge.",
                  state.failureTime);
    lines.emplace_back(buffer);
  }
  for (int i = 0; i < state.nonConvergenceEntries; ++i) {
    const NonConvergenceEntry& entry = state.nonConvergence[static_cast<size_t>(i)];
    // Guards the index into the line table and skips code 0, whose format is null.
    if (entry.code < 1 || entry.code > 32) continue;
    lines.push_back(EntryLine(entry, names));
  }
  return lines;
}
