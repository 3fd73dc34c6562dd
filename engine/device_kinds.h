// The engine's view of the device kinds: one row per device list, with the functions the engine
// passes call for that kind. The rows themselves (the constant table that names each kind's
// record, set-up, load, AC, noise and temperature routines) live with the device code in models/
// and are installed here at start-up, so that no engine file depends on a device.
//
// A pass that meets a list holding devices whose kind has no routine for that pass fails with
// "Devices of the kind '%s' cannot be simulated yet." instead of leaving them out silently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/device_list_table.h"

class EngineState;
class RunContext;
class TimeEventQueue;
struct TransientTimes;

// "Devices of the kind '%s' cannot be simulated yet.": the message of a kind, or a part of a
// kind, that has no routine yet. It always ends the pass, also from a kind whose other errors
// the load pass does not check.
constexpr int kKindCannotBeSimulatedMessage = 13993;

// A pass over one kind's device list, in list order; returns 0 or an error code.
using DeviceListPass = int (*)(EngineState& state, DeviceList& list);
// Queues the corners of a kind's waveforms for a transient run; returns 0 or an error code.
using BreakpointPass = int (*)(EngineState& state, DeviceList& list, const TransientTimes& times,
                               TimeEventQueue& queue);
// The largest time step a kind's waveforms allow (1e30 for no limit).
using StepLimitPass = double (*)(EngineState& state, DeviceList& list);

// A time point the transient run has just accepted, as the devices with a memory of past points
// (the transmission lines) see it: the present time, the step that reached it, the run's start
// and stop times, whether it is the run's first point (the operating point at the start time),
// and the queue that takes the breakpoints the devices find.
struct AcceptedTimePoint {
  double time = 0.0;
  double step = 0.0;
  double start = 0.0;
  double stop = 0.0;
  bool first = false;
  TimeEventQueue* queue = nullptr;
};
// Keeps what a kind remembers of the accepted point; returns 0 or an error code.
using AcceptPass = int (*)(EngineState& state, DeviceList& list, const AcceptedTimePoint& point);
// Lowers the next time step after an accepted point (`step`, in seconds, as the truncation
// error of the integrated states allows it) to what the kind's own error estimate allows;
// returns 0 or an error code.
using TruncationStepPass = int (*)(EngineState& state, DeviceList& list, double& step);
// Clears the values a kind's devices keep from their last load or AC solve (the currents,
// powers and complex currents that expressions read), so that a run starts from none of them.
using RunStateReset = void (*)(DeviceList& list);

// Receives the node pairs that a device joins by a path that conducts at DC.
class DcPathSink {
 public:
  virtual ~DcPathSink() = default;
  virtual void Join(int a, int b) = 0;
};
// The DC paths of one device of a kind (the netlist checks that every node reaches ground).
using DcPathPass = void (*)(const DeviceRecord& device, DcPathSink& sink);

// The terminals of a source that a noise analysis refers its input noise to: its plus and minus
// nodes, and whether the input noise is referred to a magnitude of 1 (a source whose AC
// magnitude its own AC stamp does not take).
struct NoiseInputTerminals {
  int plus = 0;
  int minus = 0;
  bool unitMagnitude = false;
};
using NoiseInputPass = NoiseInputTerminals (*)(const DeviceRecord& device);

// How a kind's small-signal stamps follow the frequency. An AC sweep stamps the part of the
// system that is the same at every frequency once, at omega = 1, and the matrix keeps it; each
// point then restores it with its imaginary parts times omega, and only the rest is stamped
// (engine/ac_device_passes.h).
enum class AcFrequencyUse : uint8_t {
  kEveryPoint,  // stamped at every point
  kFixed,       // every entry real and the same at every frequency, or imaginary and omega times
                // a value that is (conductances and capacitances of an operating point)
  kByDevice,    // some devices are kFixed, the others stamped at every point: the kind's AC load
                // asks AcPassStampsDevice (engine/ac_stamps.h) of each
};
// The frequency use of a kind's list as it is now.
using AcFrequencyTest = AcFrequencyUse (*)(DeviceList& list);

// How a kind's load takes part in the load pass.
enum class LoadRule : uint8_t {
  kUnchecked,           // the routine's own error is not checked
  kChecked,             // an error ends the pass
  kAfterSetupOnly,      // only when the set-up-done flag is set (checked)
  kOperatingPointOnly,  // only while an operating point is wanted (checked)
  kUncheckedThenFatalCheck,  // unchecked; then a device-fatal flag any kind loaded so far
                             // raised ends the pass with 15055
};

// A kind's place in the fixed order of each pass over the kinds (1 first; 0: the pass does not
// walk the kind's list). The orders are the engine's, not the device list order: the set-up and
// load passes reserve and take the matrix elements in this order, so the element order (and the
// numbers a run gives) follows it.
struct DeviceKindPassOrder {
  uint8_t setup = 0;       // the set-up pass
  uint8_t load = 0;        // the load pass (the kinds set up keep their set-up order)
  uint8_t ac = 0;          // the small-signal stamps
  uint8_t acCurrents = 0;  // the AC terminal currents
  uint8_t noise = 0;       // the noise sources
  uint8_t branches = 0;    // the numbering of the branch unknowns (the rows a device carries
                           // are its device list row's branchRows)
};

// How compiled expressions read the current of a kind's device (engine/solution_name_binder.h).
enum class ExpressionCurrent : uint8_t {
  kNone,      // the kind has no current an expression reads
  kResistor,  // (V(first) - V(second)) / R
  kBranch,    // the device's branch unknown
  kLinePort,  // the branch unknown of the line's port A or B
  kStored,    // the stored device current
  kTerminal,  // the stored current of the terminal letter
  kOutput,    // a source's output: the branch unknown of a voltage output (the solution view's
              // kOutputBranch), the stored output current of a current output
};

// Which nodes a part's voltage V(part) is read between, for the kinds whose expression device
// bits do not name two terminals (the two-terminal kinds read their first and second node).
enum class ExpressionVoltage : uint8_t {
  kTerminals,        // the terminal letters of the function (transistors)
  kOpampTerminals,   // the terminal letters, a second one only when it is M (opamps)
  kControlledNodes,  // the controlled nodes a dependent source keeps in its own fields
  kFirstTwoNodes,    // the device's first two nodes
  kLinePorts,        // a transmission line's port A or B
};

// The expression device bits of a kind's parts: the classes a part function's device classes are
// checked against (the symbol table's deviceClasses), one bit for each family of parts, with
// the two-terminal (0x8000) and two-port (0x4000) bits of the parts read between two nodes.
constexpr uint32_t kExpressionBitsTwoPort = 0x4000;
constexpr uint32_t kExpressionBitsTwoTerminal = 0x8000;

struct ExpressionReading {
  ExpressionCurrent current = ExpressionCurrent::kNone;
  ExpressionVoltage voltage = ExpressionVoltage::kTerminals;
  // The kind's expression device bits; 0 for a kind no part function reads.
  uint32_t deviceBits = 0;
};

struct DeviceKindRow {
  DeviceListRow list;
  size_t recordSize;            // sizeof the kind's record; 0 keeps the base record
  DeviceRecordFactory makeRecord;  // null keeps the base record
  DeviceListPass setup;         // reserves the kind's matrix elements
  DeviceListPass load;          // stamps the elements in the order they were reserved
  DeviceListPass acLoad;        // the small-signal stamps
  DeviceListPass noise;         // the noise sources
  DeviceListPass temperature;   // the temperature update of the working values
  BreakpointPass breakpoints;   // null for a kind without waveform corners
  StepLimitPass stepLimit;      // null for a kind that does not limit the time step
  AcFrequencyTest acFrequency;  // null for a kind stamped at every point
  DeviceListPass acCurrents;    // the complex terminal currents after an AC solve; null for a
                                // kind whose currents are variables of the system or not kept
  DcPathPass dcPaths;           // the node pairs a device joins at DC; null for a kind that
                                // joins none (capacitors, the display records)
  NoiseInputPass noiseInput;    // a source's noise input terminals; null for a kind that a
                                // noise analysis cannot refer its input noise to
  AcceptPass accept;            // after every accepted time point; null for a memoryless kind
  TruncationStepPass truncationStep;  // the kind's own step control; null for none
  // After a transient solve: counts (in the state's non-convergence count) the devices that the
  // solve leaves unsettled beyond what the node test sees; null for a kind that tests its
  // convergence in its load.
  DeviceListPass convergenceTest;
  // The exchange with the digital engine: the kinds that give the digital nodes their states
  // (after the analog operating point, before the digital one, and at every point the time loop
  // accepts, before it is output), and the kinds that take them at the operating point (after
  // the digital one). Null for the kinds that do neither.
  DeviceListPass toDigital;
  DeviceListPass fromDigital;
  RunStateReset runStateReset;  // null for a kind that keeps no run values
  DeviceKindPassOrder order;    // the kind's place in each pass
  LoadRule loadRule = LoadRule::kUnchecked;
  ExpressionReading expression;  // how expressions read the kind's currents and voltages
};

// The device lists in the order a pass walks them, as the installed rows' ranks give it.
enum class DeviceKindPass : uint8_t { kSetup, kLoad, kAc, kAcCurrents, kNoise, kBranches, kCount };
std::span<const int> DeviceKindPassOrderOf(DeviceKindPass pass);

// Installs the table (one row per device list, in DeviceListRow order), gives the lists of the
// thread's own run their record sizes and factories (a run made later makes its lists so; one
// made before keeps its records until InitDeviceLists) and puts the lists in each pass's order by
// the rows' ranks (equal ranks keep device list order). The table must outlive every run.
void InstallDeviceKinds(std::span<const DeviceKindRow, kDeviceListCount> rows);
// The installed row of a device list; null before a table is installed.
const DeviceKindRow* DeviceKindOf(int list_row);

// Gives the list the record size and factory of its installed kind (the base record while no
// table is installed or the kind has no record of its own). Every device list is made so: the
// current run's at start-up and reset, each run context's own.
void GiveListKindRecords(DeviceList& list, int list_row);

// Runs the pass that `column` selects for the list: 0 when the list is empty; the pending error
// "Devices of the kind ... cannot be simulated yet." when the kind has no routine for it.
int RunDeviceKindPass(EngineState& state, int list_row, DeviceListPass DeviceKindRow::*column);

// Clears the run values of every device of the run's lists whose kind keeps them (the kinds'
// runStateReset). The transient run calls it (through ResetToInitialState) before each operating
// point unless the state variables are left as they are, so that a run of a stepped, Monte Carlo
// or temperature series never starts from the currents and powers the run before it left. The
// values stay after the last run: the schematic's value labels read them.
void ResetDeviceRunState(RunContext& run);
