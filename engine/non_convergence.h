// The non-convergence list: why the last Newton iteration did not settle. Device loads and the
// iteration's node comparison record entries (a device or a node, a reason code and the value
// that failed); the list keeps the first 20 of an iteration and is cleared when the next
// iteration starts, so after a failure it describes the last one. When a run ends after a
// failure, its lines name the devices and nodes that failed.
#pragma once

#include <string>
#include <vector>

class EngineState;
struct DeviceRecord;

// The reason codes the engine's own routines record.
constexpr int kNonConvergenceSwitch = 18;
constexpr int kNonConvergenceCore = 19;
constexpr int kNonConvergenceCoreMagnetization = 20;
constexpr int kNonConvergenceWindingVoltage = 21;
constexpr int kNonConvergenceInductance = 22;
constexpr int kNonConvergenceNode = 25;
constexpr int kNonConvergenceResistor = 26;
constexpr int kNonConvergenceCapacitor = 27;

// What the report needs from the circuit around the engine: the name of a device's part and a
// node's name. The values some lines print after the entry's own come from the device's record
// (DeviceRecord::NonConvergenceValues).
class NonConvergenceNames {
 public:
  virtual ~NonConvergenceNames() = default;
  virtual std::string DeviceName(const DeviceRecord* device) = 0;
  virtual std::string NodeName(int node) = 0;
};

void ClearNonConvergence(EngineState& state);
// Appends an entry while fewer than 20 are held and remembers the present time as the failure
// time.
void RecordNonConvergence(EngineState& state, const DeviceRecord* device, int code, double value);
void RecordNodeNonConvergence(EngineState& state, int node, double previous_value);

// The report's lines, without line ends: with `time_line` (the numeric output file) first
// "At Time= ... the following devices failed to converge.", then one line per entry. Nothing
// when the list is empty; codes outside 1 to 32 give no line.
std::vector<std::string> ReportNonConvergence(const EngineState& state, NonConvergenceNames& names,
                                              bool time_line);
