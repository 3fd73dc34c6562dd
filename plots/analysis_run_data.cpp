// The run-data side of the analysis data (saving every accepted point, replaying a saved run)
// and the thinning of stored points.
#include <algorithm>
#include <set>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "models/engine_solution_view.h"
#include "plots/analysis_data.h"

int AnalysisData::OpenRunDataFile(EngineState& state) {
  pending_ = false;
  if (run_data_mode_ == kRunDataNormal) return kOk;
  if (circuitPath.empty()) {
    ShowMessage("E", kErrorNoFileName);
    return kErrorReported;
  }
  const std::string path = RunDataFileName(circuitPath, schematic, kind_);
  const size_t k = static_cast<size_t>(kind_);
  RunDataHeader header;
  header.version = kRunDataVersion;
  header.content = kind_ == kKindAc ? kRunDataVoltagesCurrents : kRunDataComplete;
  header.unknowns = static_cast<int32_t>(state.solution.empty() ? 0 : state.solution.size() - 1);
  header.noise = 0;
  if (kind_ == kKindAc) {
    // The AC record keeps the complex solution; the AC run's stamping keeps this buffer when it
    // sizes the vector again to the same size.
    if (state.ac.solution.size() != 2 * state.solution.size()) state.ac.solution.assign(2 * state.solution.size(), 0.0);
    layout_ = BuildAcRunDataLayout(state, *view_);
  } else {
    layout_ = BuildRunDataLayout(state, *view_, header.content);
  }
  try {
    record_.assign(layout_.RecordDoubles(), 0.0);
  } catch (const std::bad_alloc&) {
    ShowMessage("E", kErrorOutOfMemory);
    return kErrorReported;
  }
  if (run_data_mode_ == kRunDataRetrieve) {
    if (probe && RunDataIsStale(circuitPath, path, limitsChanged[k])) return kErrorReported;
    return run_data_.Open(path, kind_, header, record_.size(), probe);
  }
  if (const int error = run_data_.Create(path, kind_, header, record_.size()); error != kOk) {
    SetLastErrorText(path);
    ShowMessage("E", error);
    return kErrorReported;
  }
  limitsChanged[k] = false;
  return kOk;
}

void AnalysisData::FailRunData(int error) {
  if (error_ != 0) return;
  SetLastErrorText(run_data_.Path());
  ShowMessage("E", error);
  error_ = kErrorReported;
  // The run stops as Esc stops it; the analysis then ends with the error shown here.
  Run().control.pendingKey = kEscapeKey;
  Run().control.stopFlag = 1;
}

// Every Nth accepted point (N the save divisor) and the first point of each run are written;
// the others wait as the pending record until the next point replaces them or the run ends.
void AnalysisData::SaveRunDataPoint(double x) {
  if (!run_data_.IsOpen()) return;
  const double mode = point_index_ == 0 ? kRunDataPointFirst : kRunDataPointOrdinary;
  FillRunDataRecord(layout_, x, mode, record_);
  const int32_t divisor = saveDivisor[static_cast<size_t>(kind_)];
  if (mode == kRunDataPointOrdinary && divisor > 1 && point_index_ % divisor != 0) {
    pending_ = true;
    return;
  }
  pending_ = false;
  if (const int error = run_data_.Append(record_); error != kOk) FailRunData(error);
}

void AnalysisData::FlushRunDataPoint() {
  if (!pending_) return;
  pending_ = false;
  if (!run_data_.IsOpen()) return;
  if (const int error = run_data_.Append(record_); error != kOk) FailRunData(error);
}

void AnalysisData::CloseRunDataFile() {
  if (run_data_mode_ == kRunDataSave) FlushRunDataPoint();
  const int close_error = run_data_.Close();
  if (close_error != kOk && error_ == 0) {
    SetLastErrorText(run_data_.Path());
    ShowMessage("E", close_error);
    error_ = kErrorReported;
  }
}

int AnalysisData::ReadRunDataPoint(EngineState& state, double& x, bool& end) {
  (void)state;
  end = true;
  if (!Retrieving()) return kOk;
  if (const int error = run_data_.ReadNext(record_, end); error != kOk) {
    ShowMessage("E", error);
    return kErrorReported;
  }
  if (end) return kOk;
  double mode = 0.0;
  ApplyRunDataRecord(layout_, record_, x, mode);
  return kOk;
}

namespace {

// Moves the kept values of a row down, in index order.
void CompactRow(WaveformStore& store, int row, const std::vector<int32_t>& kept) {
  for (size_t to = 0; to < kept.size(); ++to) {
    if (kept[to] != static_cast<int32_t>(to)) store.SetValue(row, static_cast<int32_t>(to), store.GetValue(row, kept[to]));
  }
}

// The new position of an old index among the kept ones (the kept index at or before it).
int32_t NewPosition(const std::vector<int32_t>& kept, int32_t old_index) {
  const auto at = std::upper_bound(kept.begin(), kept.end(), old_index);
  return static_cast<int32_t>(at - kept.begin()) - 1;
}

}  // namespace

void AnalysisData::ReduceStoredPoints() {
  if (kind_ < 0) return;
  const int32_t divisor = std::max(displayDivisor[static_cast<size_t>(kind_)], 1);
  const int runs = store_.RunCount();
  std::set<int32_t> boundaries_of_all;
  int32_t largest_newest = -1;
  bool any = false;
  for (size_t g = 0; g < graphs_.size(); ++g) {
    PlotGraph& graph = graphs_[g];
    StoreGraph& stored = store_.MutableGraph(static_cast<int>(g));
    const int64_t points = int64_t{stored.newestIndex} + 1;
    if (graph.digital || points <= 2 * int64_t{runs}) continue;
    any = true;
    largest_newest = std::max(largest_newest, stored.newestIndex);
    std::set<int32_t> boundaries;
    for (int run = 0; run < runs; ++run) {
      boundaries.insert(stored.firstIndex[static_cast<size_t>(run)]);
      boundaries.insert(stored.lastIndex[static_cast<size_t>(run)]);
    }
    boundaries_of_all.insert(boundaries.begin(), boundaries.end());
    std::vector<int32_t> kept;
    for (int32_t i = 0; i <= stored.newestIndex; ++i) {
      if (i % divisor == 0 || boundaries.count(i) != 0) kept.push_back(i);
    }
    graph.dataMaxY = -1e200;
    graph.dataMinY = 1e200;
    if (stored.rows[kStoreRowX] != 0) CompactRow(store_, stored.rows[kStoreRowX], kept);
    CompactRow(store_, stored.rows[kStoreRowY], kept);
    for (size_t i = 0; i < kept.size(); ++i) {
      const double y = store_.GetValue(stored.rows[kStoreRowY], static_cast<int32_t>(i));
      graph.dataMaxY = std::max(graph.dataMaxY, y);
      graph.dataMinY = std::min(graph.dataMinY, y);
    }
    for (int run = 0; run < runs; ++run) {
      int32_t& first = stored.firstIndex[static_cast<size_t>(run)];
      int32_t& last = stored.lastIndex[static_cast<size_t>(run)];
      first = last < first ? NewPosition(kept, first - 1) + 1 : NewPosition(kept, first);
      last = NewPosition(kept, last);
    }
    stored.newestIndex = static_cast<int32_t>(kept.size()) - 1;
  }
  if (!any) return;
  std::vector<int32_t> kept;
  for (int32_t i = 0; i <= largest_newest; ++i) {
    if (i % divisor == 0 || boundaries_of_all.count(i) != 0) kept.push_back(i);
  }
  CompactRow(store_, 0, kept);
}
