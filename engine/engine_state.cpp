/*
 * Derives the per-load flags from the run's modes, sizes and zeroes the run's vectors, and keeps
 * the list of matrix element addresses that links set-up to loading. Set-up appends addresses
 * device by device; a load rewinds the cursor and takes them back in the same order. Checked
 * builds keep a parallel record of owner, row and column, and the first mismatch stays latched
 * until it is cleared.
 */
#include "engine/engine_state.h"

#include <cmath>
#include <new>

#include "core/error_codes.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"

LoadFlags DeriveLoadFlags(int analysis_mode, int dc_sub_mode, int load_mode,
                          bool use_initial_conditions) {
  LoadFlags flags;
  // The solution is ignored in two cases: a DC junction start, and a first time point that begins
  // from initial conditions.
  flags.useSolution = !((analysis_mode == kAnalysisDc && load_mode == kLoadJunctionInit) ||
                        (use_initial_conditions && load_mode == kLoadTransientInit));
  flags.chargesWanted = analysis_mode == kAnalysisTransient || analysis_mode == kAnalysisAc;
  flags.transientOpWithUic = dc_sub_mode == kDcTransientOperatingPoint && use_initial_conditions;
  flags.integrate = analysis_mode == kAnalysisTransient ||
                    dc_sub_mode == kDcTransientOperatingPoint || load_mode == kLoadSmallSignal;
  flags.initialTransientWithUic = load_mode == kLoadTransientInit && use_initial_conditions;
  flags.NewTimePointFlag = load_mode == kLoadTransientInit || load_mode == kLoadPredictor;
  // Reads two flags set above, so it must come after them.
  flags.capacitancesWanted =
      flags.chargesWanted || flags.transientOpWithUic || load_mode == kLoadSmallSignal;
  return flags;
}

EngineState::EngineState(RunContext& context) : run(context) {
  CopyTolerances();
  statusText.reserve(128);
}

EngineState::~EngineState() = default;

void EngineState::SizeVectors(int node_count, int branch_count, int state_count) {
  nodeCount = node_count;
  stateVariableCount = state_count;
  // The extra entry is ground at index 0: 3 nodes and 2 branches give 6 entries.
  const size_t unknowns = static_cast<size_t>(node_count) + static_cast<size_t>(branch_count) + 1;
  for (std::vector<double>* vector :
       {&solution, &previousIteration, &newerTimePoint, &olderTimePoint, &rightHandSide}) {
    vector->assign(unknowns, 0.0);
  }
  charges.assign(static_cast<size_t>(state_count) * 4, 0.0);
  chargeCurrents.assign(static_cast<size_t>(state_count) * 4, 0.0);
}

void EngineState::CopyTolerances() {
  const SimulationOptionValues& options = run.options;
  // An option that is zero or negative leaves the tolerance already held in place.
  if (options.RELTOL > 0.0) reltol = options.RELTOL;
  if (options.ABSTOL > 0.0) abstol = options.ABSTOL;
  if (options.VNTOL > 0.0) vntol = options.VNTOL;
  if (options.RMIN > 0.0) rmin = options.RMIN;
  mosfetTolerance = 0.001 * reltol;
  // Each decade of reltol halves this: 1e-3 gives 0.4 * 2^-3 = 0.05.
  coreTolerance = 0.4 * std::pow(2.0, std::log10(reltol));
}

int EngineState::EnsureMatrix() {
  // PIVREL counts only at creation; an existing matrix is kept as it is.
  if (matrix_ != nullptr) return kOk;
  return CreateSparseMatrix(matrix_, run.options.PIVREL);
}

void EngineState::DestroyMatrix() {
  SparseMatrix::Destroy(matrix_);
  // The listed addresses point into the matrix, so they must go with it.
  ForgetElements();
  setupDone = 0;
}

void EngineState::ForgetElements() {
  elements_.clear();
  reserved_.clear();
  ElementCursor = 0;
  current_device_ = nullptr;
}

int EngineState::AppendElement(double* address, int row, int column) {
  try {
    elements_.push_back(address);
#ifndef NDEBUG
    reserved_.push_back({current_device_, row, column});
#else
    (void)row;
    (void)column;
#endif
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  // Keeps the cursor at the end while appending, so a load has to rewind it first.
  ElementCursor = elements_.size();
  return kOk;
}

void EngineState::NoteElementOrderFault(const DeviceRecord* device) {
  // Later mismatches often follow from the first, so only the first device is kept.
  if (element_order_fault_) return;
  element_order_fault_ = true;
  element_order_fault_device_ = device;
}

void EngineState::CheckDeviceBoundary(const DeviceRecord* device) {
  // In a load, the device that went before must have taken every element it reserved: the next
  // element may not still be its own.
  if (!reserving && current_device_ != nullptr && ElementCursor < reserved_.size() &&
      reserved_[ElementCursor].owner == current_device_) {
    NoteElementOrderFault(current_device_);
  }
  current_device_ = device;
}

double& EngineState::CheckedTake(int row, int column) {
  // Taking too many elements shows up here, as the next record has another owner or none.
  if (reserving || ElementCursor >= reserved_.size() || reserved_[ElementCursor].owner != current_device_ ||
      reserved_[ElementCursor].row != row || reserved_[ElementCursor].column != column) {
    NoteElementOrderFault(current_device_);
    // The caller still gets a writable place, zeroed each time, so its stamp misses the matrix;
    // the cursor stays put.
    fault_sink_ = 0.0;
    return fault_sink_;
  }
  return *elements_[ElementCursor++];
}

void EngineState::EndLoadPass() {
#ifndef NDEBUG
  // A null device closes the last one, which has no successor to trigger its check.
  CheckDeviceBoundary(nullptr);
  // Catches elements left by devices that never took their turn.
  if (ElementCursor != elements_.size() && ElementCursor < reserved_.size()) {
    NoteElementOrderFault(reserved_[ElementCursor].owner);
  }
#endif
  current_device_ = nullptr;
}
