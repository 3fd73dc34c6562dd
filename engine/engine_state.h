// The state of one analog run: the modes that tell the device routines what to compute, the
// iteration counters, the solution, right-hand-side and state vectors, the matrix with the list
// of element addresses that the devices reserved, and the per-load totals. A run owns one
// EngineState; nothing of it is program-wide, so two circuits can be simulated one after the
// other (or a test can build a fresh state) without leftovers.
//
// The element list ties the set-up pass to the load pass: during set-up every device appends the
// addresses of the matrix elements it will touch (ReserveMatrixElement, engine/matrix_stamps.h);
// every load pass starts with the cursor at the head of the list, and each device takes its
// elements from the cursor in exactly the order it reserved them. In builds with assertions on,
// the state also remembers which device reserved which (row, column), and TakeElement checks each
// element taken against that record; a mismatch is kept as an element-order fault that ends the
// load pass with a message naming the device kind. A device that keeps its elements' addresses in
// a merged stamp of its own (ReserveStampElement) is listed in those builds only.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/ac_stamp_state.h"
#include "engine/sparse_matrix.h"

class RunContext;
struct DeviceRecord;

// The analysis mode.
constexpr int kAnalysisDc = 1;
constexpr int kAnalysisTransient = 2;
constexpr int kAnalysisAc = 3;

// The DC sub-mode.
constexpr int kDcOperatingPoint = 1;
constexpr int kDcTransientOperatingPoint = 2;
constexpr int kDcSweep = 3;

// The load mode: what the next load is for.
constexpr int kLoadFloat = 1;              // a normal iteration
constexpr int kLoadJunctionInit = 2;       // the start of an operating point
constexpr int kLoadInitFix = 3;            // the iteration after the junction initialisation
constexpr int kLoadSmallSignal = 4;        // one small-signal load outside the iteration
constexpr int kLoadTransientInit = 5;      // the first time point
constexpr int kLoadPredictor = 6;          // later time points

// The running analysis, as the expression engine numbers it.
constexpr int kRunningNone = -1;
constexpr int kRunningTransient = 0;
constexpr int kRunningAc = 1;
constexpr int kRunningDc = 2;

// What the device routines compute in a load, derived from the modes at the start of the pass.
struct LoadFlags {
  bool useSolution = false;               // read the terminal voltages from the solution
  bool chargesWanted = false;             // transient or AC: charges are needed
  bool transientOpWithUic = false;        // transient operating point with initial conditions
  bool integrate = false;                 // integrate the charge states
  bool initialTransientWithUic = false;   // first time point of a run without operating point
  bool NewTimePointFlag = false;          // first or later time point: predictor values
  bool capacitancesWanted = false;        // small-signal capacitances are needed
};

LoadFlags DeriveLoadFlags(int analysis_mode, int dc_sub_mode, int load_mode,
                          bool use_initial_conditions);

// One entry of the non-convergence list: a device (or a node for code 25), why it failed and the
// value that failed.
struct NonConvergenceEntry {
  const DeviceRecord* device = nullptr;
  int node = 0;
  int code = 0;
  double value = 0.0;
};
constexpr int kNonConvergenceListLimit = 20;

// One initial-condition or node-set entry of the circuit: 'V' (a voltage between the node and
// the second node), 'I' (a current into the node) or 'D' (a digital state).
struct NodeCondition {
  char kind = 'V';
  int node = 0;
  int secondNode = 0;
  double value = 0.0;
  int digitalState = 0;
};

// What the debug check remembers of one reserved element.
struct ReservedElement {
  const DeviceRecord* owner;
  int row;
  int column;
};

// Adds the time from its construction to its destruction to `slot` when timing is enabled.
class TimedSection {
 public:
  TimedSection(bool enabled, double& slot) : slot_(enabled ? &slot : nullptr) {
    if (slot_ != nullptr) start_ = std::chrono::steady_clock::now();
  }
  ~TimedSection() {
    if (slot_ != nullptr) *slot_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  TimedSection(const TimedSection&) = delete;
  TimedSection& operator=(const TimedSection&) = delete;

 private:
  double* slot_;
  std::chrono::steady_clock::time_point start_{};
};

class EngineState {
 public:
  // A state of the run `context`, whose options, device lists, control flags and expression values
  // the passes over it use. The run outlives the state (it usually owns it).
  explicit EngineState(RunContext& context);
  ~EngineState();
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  // Sizes the vectors for node_count node voltages and branch_count branch currents (index 0 is
  // ground) and zeroes them; state_count integration states of four doubles each.
  void SizeVectors(int node_count, int branch_count, int state_count);
  // Copies the tolerances from the simulation options.
  void CopyTolerances();

  // Creates the real matrix with the PIVREL option when there is none. Returns 0 or the error.
  int EnsureMatrix();
  SparseMatrix* Matrix() { return matrix_.get(); }
  // Destroys the matrix and forgets every reserved element.
  void DestroyMatrix();

  // Element list and cursor. ForgetElements empties the list (the matrix keeps its elements).
  void ForgetElements();
  int AppendElement(double* address, int row, int column);
  size_t ElementCount() const { return elements_.size(); }
  size_t Cursor() const { return ElementCursor; }
  void RewindCursor() { ElementCursor = 0; }
  // The device whose elements are being reserved or taken (checked builds only).
  void BeginDevice(const DeviceRecord* device) {
#ifndef NDEBUG
    CheckDeviceBoundary(device);
#else
    (void)device;
#endif
  }
  // The next reserved element, which must be (row, column) of the current device.
  double& TakeElement(int row, int column) {
#ifndef NDEBUG
    return CheckedTake(row, column);
#else
    (void)row;
    (void)column;
    return *elements_[ElementCursor++];
#endif
  }
  // The next `count` reserved elements at once, for the stamp helpers of unchecked builds.
  double* const* TakeElements(size_t count) {
    double* const* first = elements_.data() + ElementCursor;
    ElementCursor += count;
    return first;
  }
  // Ends a load pass: every reserved element must have been taken.
  void EndLoadPass();
  // Ends a set-up pass.
  // Ends the set-up pass: the element list is complete, and its spare room (up to as much again,
  // from its growth) goes back.
  void EndSetupPass() {
    current_device_ = nullptr;
    elements_.shrink_to_fit();
  }
  // The first element-order fault of the pass (null device and false when none).
  bool ElementOrderFault() const { return element_order_fault_; }
  const DeviceRecord* ElementOrderFaultDevice() const { return element_order_fault_device_; }
  void ClearElementOrderFault() {
    element_order_fault_ = false;
    element_order_fault_device_ = nullptr;
  }
  // True while a set-up pass appends (no load checks are made then).
  bool reserving = false;

  // The run the state belongs to.
  RunContext& run;

  // Modes.
  int AnalysisPhase = kAnalysisDc;
  int OperatingPointKind = kDcOperatingPoint;
  int EngineInitMode = kLoadTransientInit;
  int UicFlag = 0;  // a transient run starts from its initial conditions, without an operating point
  int OperatingPointFlag = 1;
  int runningAnalysis = kRunningNone;
  LoadFlags flags;
  // Whether the device values may have changed since the last load pass: true for a pass that
  // starts an operating point or a DC sweep's point (whose values and temperatures were set just
  // before) or a transient run, and for every pass of a transient's operating point, which may
  // start from saved values with a plain iteration after a series changed the values between
  // runs; false for other plain iterations and for a transient's later time points, which load
  // the values of the pass before. Kinds that gather their load fields (DeviceLoadFields) gather
  // them again at such a pass.
  bool LoadMayFollowValueChange() const {
    if (AnalysisPhase == kAnalysisDc && OperatingPointKind == kDcTransientOperatingPoint) return true;
    if (EngineInitMode == kLoadFloat) return false;
    return EngineInitMode != kLoadPredictor || AnalysisPhase != kAnalysisTransient;
  }

  // Counters and flags of the iteration.
  int NonConvergenceCount = 0;
  int iterationCount = 0;
  int totalIterations = 0;
  int rejectFlag = 0;
  int BypassAllowed = 0;
  int setupDone = 0;
  double SourceStepFactor = 1.0;
  int sourceSteppingFlag = 0;
  // The extra conductance Gmin stepping puts on every diagonal element of the matrix; 0 outside
  // Gmin stepping.
  double gminSteppingConductance = 0.0;
  // Set while a Gmin-stepping series runs: only then does a factorization add its conductance
  // to every diagonal element. Every other solve factors the circuit's own matrix.
  int diagonalGminFlag = 0;
  int nodeSetPresent = 0;
  int initialConditionsPresent = 0;
  int digitalOnly = 0;
  int stateVariableCount = 0;
  int nodeCount = 0;
  int chargeStateCount = 0;

  // Vectors, indexed by unknown (entry 0 is ground).
  std::vector<double> solution;
  std::vector<double> previousIteration;
  std::vector<double> newerTimePoint;
  std::vector<double> olderTimePoint;
  std::vector<double> rightHandSide;
  // Integration states: four doubles per state (present time point and the three before).
  std::vector<double> charges;
  std::vector<double> chargeCurrents;

  // Time and integration coefficients (written by the time loop and the integration code).
  double time = 0.0;
  double step = 0.0;
  // The step the last transient run would have taken next and its step history (newest first),
  // kept when its time loop ends: a run that leaves or reads its state variables goes on from
  // them, and the state-variables file keeps them.
  double nextStep = 0.0;
  std::array<double, 7> stepHistory{};
  // Set when the State Variables editor changed, cleared, read or wrote the state variables: the
  // next transient run starts from the state as it stands (plots/ui/analysis_plot_window.cpp)
  // and clears it. A rebuilt circuit clears it too: its state is a new one.
  bool stateVariablesChanged = false;
  int integrationMethod = 1;  // kMethodTrapezoid or kMethodGear (engine/simulation_options.h)
  int integrationOrder = 1;
  std::array<double, 7> ag{};
  // The junction devices' predictor at a new time point: v = (1 + f) v1 - f v2 from the last two
  // accepted points (written by the time loop).
  double predictorFactor = 0.0;

  // Tolerances copied from the options at the start of a run.
  double reltol = 1e-3;
  double abstol = 1e-12;
  double vntol = 1e-6;
  double rmin = 1e-30;
  double mosfetTolerance = 1e-6;
  double coreTolerance = 0.05;

  // Per-load totals.
  double powerGenerated = 0.0;
  double powerDissipated = 0.0;
  double powerStored = 0.0;
  int deviceFatal = 0;
  double generalGrowthLimit = 1.0;
  double deviceGrowthBound = 1.0;
  double adInterfaceGrowthBound = 1.0;
  // The analog/digital interfaces' say in the time step. Each load pass clears the first three:
  // an A/D interface changed state in the step (event), one crossed its threshold too far past
  // the crossing (step cut: the step is retried at the smallest crossing fraction). After each
  // accepted point the D/A interfaces lower the next break while one ramps (1e30: none). The
  // mixed operating point repeats while a D/A interface took another state (state changed).
  bool interfaceEvent = false;
  bool interfaceStepCut = false;
  double interfaceCrossingFraction = 1e30;
  double interfaceNextBreak = 1e30;
  bool interfaceStateChanged = false;
  // The question about a pulse source's many periods was asked in this transient analysis: the
  // runs of a stepped or Monte Carlo series after the first do not ask it again.
  bool pulsePeriodsAsked = false;

  // The small-signal stamps of an AC or noise analysis: frequency, recorded elements, complex
  // vectors.
  AcStampState ac;

  // The circuit's initial conditions and node sets, in table order.
  std::vector<NodeCondition> nodeConditions;

  // The non-convergence list of the last iteration and the time of its last entry.
  std::array<NonConvergenceEntry, kNonConvergenceListLimit> nonConvergence{};
  int nonConvergenceEntries = 0;
  double failureTime = 0.0;
  // Set by the transient time loop (or the operating-point pass of a run) that ended on a failure
  // to converge, a singular matrix or a step that became too small; cleared when a pass begins.
  // The end of the analysis then writes the list (and clears the flag).
  int timeLoopErrorReported = 0;

  // The status text of the iteration, formatted in place (its room is reserved at construction).
  std::string statusText;

  // Loads and solves done since the state was made, for tests and benchmarks.
  long loadCount = 0;
  long solveCount = 0;
  // Where a run's time goes, measured only while `enabled` is set (benchmarks): the load passes
  // of the Newton iteration, the factorizations, the solves, and the step control of the time
  // loop (the truncation-error estimates, the landing on events, accepting and rejecting).
  struct Timing {
    bool enabled = false;
    double load = 0.0;
    double factor = 0.0;
    double solve = 0.0;
    double stepControl = 0.0;
  };
  Timing timing;

 private:
  void CheckDeviceBoundary(const DeviceRecord* device);
  double& CheckedTake(int row, int column);
  void NoteElementOrderFault(const DeviceRecord* device);

  std::unique_ptr<SparseMatrix> matrix_;
  std::vector<double*> elements_;
  size_t ElementCursor = 0;
  std::vector<ReservedElement> reserved_;
  const DeviceRecord* current_device_ = nullptr;
  bool element_order_fault_ = false;
  const DeviceRecord* element_order_fault_device_ = nullptr;
  double fault_sink_ = 0.0;
};
