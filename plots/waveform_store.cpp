#include "plots/waveform_store.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/binary_file.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/memory.h"
#include "core/show_message.h"
#include "engine/analysis_limits.h"
#include "engine/run_control.h"
#include "platform/system/locations.h"

// The spill file holds the blocks as the machine's doubles; it is private to one store and never
// outlives it, so it needs no portable byte order, but the slot layout assumes 8-byte doubles.
static_assert(sizeof(double) == 8);


namespace {

constexpr int kRowSlots = 6;

// The most blocks that go into memory on one reading of the memory status.
constexpr uint64_t kBlocksPerReading = 64;

// A new zeroed buffer of `count` doubles, or null when memory runs out.
std::unique_ptr<double[]> NewZeroedBuffer(size_t count) {
  if (AllocationRefused()) return nullptr;
  return std::unique_ptr<double[]>(new (std::nothrow) double[count]());
}

}  // namespace

bool UsesIndependentRow(int analysis_kind, std::string_view single_variable, bool linear_axis, bool digital) {
  if (digital) return false;
  if (analysis_kind == kKindTransient) return single_variable == "T" && linear_axis;
  if (analysis_kind == kKindAc) return single_variable == "F" && !linear_axis;
  return false;
}

int StoreRunCapacity(const StoreRunCount& count) {
  double capacity = std::max(count.totalRuns, 1);
  if (!count.dcSweepsTemperature) {
    double temperatures = 1.0;
    if (count.temperatureList) {
      temperatures = std::max(count.temperatureListCount, 1);
    } else if (count.temperatureStep != 0.0) {
      temperatures = std::round(std::abs(count.temperatureHigh - count.temperatureLow) / count.temperatureStep) + 1.0;
    }
    if (std::isfinite(temperatures) && temperatures > 1.0) capacity *= temperatures;
  }
  capacity *= std::max(count.dcVariable2Count, 1);
  // The tables grow when more runs begin, so a huge estimate is only capped, never trusted.
  constexpr double kLargestCapacity = 1 << 20;
  return static_cast<int>(std::min(capacity, kLargestCapacity));
}

WaveformStore::~WaveformStore() {
  FreeDataStore();
  CloseSpillFile();
}

int WaveformStore::PrepareDataStore(std::span<const StoreGraphSpec> graphs, int run_capacity) {
  FreeDataStore();
  row_count_ = 1;  // row 0: the independent variable
  run_capacity_ = static_cast<size_t>(std::max(run_capacity, 1));
  int result = kOk;
  try {
    graphs_.resize(graphs.size());
  } catch (const std::bad_alloc&) {
    reportOutOfMemory_();
    return kErrorOutOfMemory;
  }
  for (size_t g = 0; g < graphs.size(); ++g) {
    StoreGraph& graph = graphs_[g];
    const StoreGraphSpec& spec = graphs[g];
    graph.newestIndex = -1;
    const int slots = spec.complexParts ? kRowSlots : 2;
    for (int slot = 0; slot < kRowSlots; ++slot) {
      const bool independent =
          (slot == kStoreRowX && spec.xIsIndependent) || (slot == kStoreRowY && spec.yIsIndependent);
      graph.rows[static_cast<size_t>(slot)] = slot >= slots ? 0 : independent ? 0 : row_count_++;
    }
    try {
      graph.firstIndex.assign(run_capacity_, 0);
      graph.lastIndex.assign(run_capacity_, -1);
    } catch (const std::bad_alloc&) {
      if (result == kOk) reportOutOfMemory_();
      result = kErrorOutOfMemory;
    }
  }
  try {
    runs_.clear();
    runs_.reserve(run_capacity_);
  } catch (const std::bad_alloc&) {
    if (result == kOk) reportOutOfMemory_();
    result = kErrorOutOfMemory;
  }
  shared_rows_ = NewZeroedBuffer(BlockValues());
  if (shared_rows_ == nullptr) {
    if (result == kOk) reportOutOfMemory_();
    return kErrorOutOfMemory;
  }
  shared_row_count_ = row_count_;
  dirty_ = false;
  return result;
}

void WaveformStore::ResetDataStore() {
  blocks_.clear();
  // Slots are used again from 0: what an earlier analysis left in the file must not show through.
  if (spill_file_ != nullptr && ::ftruncate(::fileno(spill_file_), 0) != 0) {
    std::fclose(spill_file_);
    spill_file_ = nullptr;
  }
  current_block_ = 0;
  spilled_count_ = 0;
  highest_written_slot_ = -1;
  failed_ = false;
  dirty_ = false;
  if (!AppendBlocksUpTo(0)) current_block_ = -1;
}

int WaveformStore::BeginRun(const RunRecord& record) {
  const size_t k = runs_.size();
  try {
    if (k >= run_capacity_) {
      const size_t capacity = run_capacity_ * 2;
      for (StoreGraph& graph : graphs_) {
        graph.firstIndex.resize(capacity, 0);
        graph.lastIndex.resize(capacity, -1);
      }
      runs_.reserve(capacity);
      run_capacity_ = capacity;
    }
    runs_.push_back(record);
  } catch (const std::bad_alloc&) {
    reportOutOfMemory_();
    return kErrorOutOfMemory;
  }
  for (StoreGraph& graph : graphs_) {
    graph.firstIndex[k] = k == 0 ? 0 : graph.lastIndex[k - 1] + 1;
    graph.lastIndex[k] = graph.newestIndex;
    graph.newRun = true;
  }
  return kOk;
}

int WaveformStore::AddRunPoint(int graph_number) {
  if (graph_number < 0 || static_cast<size_t>(graph_number) >= graphs_.size()) return 0;
  if (current_block_ == -1 || failed_) return 0;
  StoreGraph& graph = graphs_[static_cast<size_t>(graph_number)];
  if (graph.newestIndex == std::numeric_limits<int32_t>::max()) {
    current_block_ = -1;
    return 0;
  }
  ++graph.newestIndex;
  if (!runs_.empty()) graph.lastIndex[runs_.size() - 1] = graph.newestIndex;
  return 1;
}

void WaveformStore::TakeBackPoint(int graph_number) {
  if (graph_number < 0 || static_cast<size_t>(graph_number) >= graphs_.size()) return;
  StoreGraph& graph = graphs_[static_cast<size_t>(graph_number)];
  if (graph.newestIndex < 0) return;
  --graph.newestIndex;
  if (!runs_.empty()) graph.lastIndex[runs_.size() - 1] = graph.newestIndex;
}

void WaveformStore::SetValue(int row, int32_t index, double value) {
  if (double* slot = LocateValue(row, index, true); slot != nullptr) *slot = value;
}

double WaveformStore::GetValue(int row, int32_t index) {
  const double* slot = LocateValue(row, index, false);
  return slot != nullptr ? *slot : 0.0;
}

const double* WaveformStore::ValuesFrom(int row, int32_t index, int32_t& count) {
  const double* slot = LocateValue(row, index, false);
  count = slot != nullptr ? kStoreBlockPoints - index % kStoreBlockPoints : 0;
  return slot;
}

double WaveformStore::GetRunValue(int row, int graph, int32_t offset, int run) {
  if (graph < 0 || static_cast<size_t>(graph) >= graphs_.size() || run < 0 || run >= RunCount()) return 0.0;
  const int64_t index = int64_t{graphs_[static_cast<size_t>(graph)].firstIndex[static_cast<size_t>(run)]} + offset;
  if (index < 0 || index > std::numeric_limits<int32_t>::max()) return 0.0;
  return GetValue(row, static_cast<int32_t>(index));
}

int32_t WaveformStore::NewestRunOffset(int graph_number) const {
  if (graph_number < 0 || static_cast<size_t>(graph_number) >= graphs_.size()) return -1;
  const StoreGraph& graph = graphs_[static_cast<size_t>(graph_number)];
  const int32_t first = runs_.empty() ? 0 : graph.firstIndex[runs_.size() - 1];
  return graph.newestIndex - first;
}

int WaveformStore::FindRun(int32_t index, int graph_number) const {
  if (graph_number < 0 || static_cast<size_t>(graph_number) >= graphs_.size()) return -1;
  const StoreGraph& graph = graphs_[static_cast<size_t>(graph_number)];
  for (size_t run = 0; run < runs_.size(); ++run) {
    if (graph.firstIndex[run] <= index && graph.lastIndex[run] >= index) return static_cast<int>(run);
  }
  return -1;
}

int32_t WaveformStore::RunFirstIndex(int graph_number, int32_t index) const {
  if (runs_.empty() || graph_number < 0 || static_cast<size_t>(graph_number) >= graphs_.size()) return 0;
  const StoreGraph& graph = graphs_[static_cast<size_t>(graph_number)];
  const int run = FindRun(index, graph_number);
  return graph.firstIndex[run >= 0 ? static_cast<size_t>(run) : runs_.size() - 1];
}

void WaveformStore::FreeDataStore() {
  runs_.clear();
  runs_.shrink_to_fit();
  graphs_.clear();
  blocks_.clear();
  blocks_.shrink_to_fit();
  shared_rows_.reset();
  shared_row_count_ = 0;
  row_count_ = 0;
  current_block_ = -1;
  dirty_ = false;
}

void WaveformStore::CloseSpillFile() {
  if (spill_file_ != nullptr) std::fclose(spill_file_);
  spill_file_ = nullptr;
  spill_path_.clear();
  highest_written_slot_ = -1;
}

bool WaveformStore::BlockSpilled(int block) const {
  return block >= 0 && static_cast<size_t>(block) < blocks_.size() && blocks_[static_cast<size_t>(block)].spilled;
}

// Finds the place of a value, making its block current: a dirty spilled block that is left is
// written to the spill file first, and a spilled block that becomes current is read back into
// the shared buffer (or starts zeroed when it was never written). Null when the value cannot be
// reached; a read never creates a block.
double* WaveformStore::LocateValue(int row, int32_t index, bool write) {
  if (row < 0 || row >= row_count_ || index < 0) return nullptr;
  const int32_t block = index / kStoreBlockPoints;
  if (block != current_block_) {
    if (!write && static_cast<size_t>(block) >= blocks_.size()) return nullptr;
    if (current_block_ != -1 && !failed_ && dirty_ && !FlushCurrentBlock()) {
      current_block_ = -1;
      return nullptr;
    }
    dirty_ = false;
    current_block_ = block;
    if (static_cast<size_t>(block) >= blocks_.size()) {
      if (!AppendBlocksUpTo(block)) {
        current_block_ = -1;
        return nullptr;
      }
    } else if (blocks_[static_cast<size_t>(block)].spilled && !LoadSpilledBlock(block)) {
      current_block_ = -1;
      return nullptr;
    }
  } else if (static_cast<size_t>(block) >= blocks_.size()) {
    // Block 0 is current before any block exists only when Reset could not make it.
    if (!write || !AppendBlocksUpTo(block)) return nullptr;
  }
  StoreBlock& current = blocks_[static_cast<size_t>(block)];
  double* rows = current.spilled ? shared_rows_.get() : current.rows.get();
  if (rows == nullptr) return nullptr;
  if (write) dirty_ = true;
  return rows + static_cast<size_t>(row) * kStoreBlockPoints + static_cast<size_t>(index % kStoreBlockPoints);
}

bool WaveformStore::FlushCurrentBlock() {
  dirty_ = false;
  const StoreBlock& block = blocks_[static_cast<size_t>(current_block_)];
  if (!block.spilled) return true;
  if (spill_file_ == nullptr && !OpenSpillFile()) return false;
  highest_written_slot_ = std::max(highest_written_slot_, block.slot);
  const off_t offset = static_cast<off_t>(block.slot) * static_cast<off_t>(BlockValues() * sizeof(double));
  const size_t written = fseeko(spill_file_, offset, SEEK_SET) == 0
                             ? std::fwrite(shared_rows_.get(), sizeof(double), BlockValues(), spill_file_)
                             : 0;
  if (written == BlockValues() && std::fflush(spill_file_) == 0) return true;
  const int error = errno != 0 ? errno : EIO;
  failed_ = true;
  if (probe_run_control_ != nullptr) probe_run_control_->pendingKey = kEscapeKey;
  ReportSpillError(error);
  return false;
}

bool WaveformStore::LoadSpilledBlock(int block_index) {
  const StoreBlock& block = blocks_[static_cast<size_t>(block_index)];
  if (shared_rows_ == nullptr) return false;
  if (block.slot > highest_written_slot_ || spill_file_ == nullptr) {
    // Never written to the file: its values are all still zero.
    std::fill_n(shared_rows_.get(), BlockValues(), 0.0);
    return true;
  }
  const off_t offset = static_cast<off_t>(block.slot) * static_cast<off_t>(BlockValues() * sizeof(double));
  if (fseeko(spill_file_, offset, SEEK_SET) != 0) return false;
  return std::fread(shared_rows_.get(), sizeof(double), BlockValues(), spill_file_) == BlockValues();
}

// Appends blocks until `block` exists: each in memory while memory is plentiful and nothing has
// spilled yet, else in the spill file. False when the store has failed or its table cannot grow.
bool WaveformStore::AppendBlocksUpTo(int block) {
  while (static_cast<size_t>(block) >= blocks_.size()) {
    if (failed_) return false;
    try {
      if (AllocationRefused()) throw std::bad_alloc();
      if (blocks_.size() == blocks_.capacity()) blocks_.reserve(static_cast<size_t>(block) + 100);
      blocks_.emplace_back();
    } catch (const std::bad_alloc&) {
      failed_ = true;
      reportOutOfMemory_();
      return false;
    }
    StoreBlock& added = blocks_.back();
    AllocateBlockInMemory(added);
    if (added.rows == nullptr) {
      added.spilled = true;
      added.slot = spilled_count_++;
      // The new block starts zeroed in the shared buffer when it is the one being reached.
      if (static_cast<int32_t>(blocks_.size()) - 1 == block && shared_rows_ != nullptr) {
        std::fill_n(shared_rows_.get(), BlockValues(), 0.0);
      }
    }
  }
  return true;
}

// Gives a new block its own zeroed rows in memory, unless a block has spilled already (the
// later blocks follow it into the file) or the machine is short of memory; the block keeps no
// rows then.
//
// Reading the memory status (a file of the system's) costs about as much as a few hundred
// points of a small circuit, so a reading serves the blocks after it while they take at most a
// quarter of the memory it found beyond the minimums, and for no more than kBlocksPerReading
// blocks; a new analysis (ResetDataStore) reads afresh.
void WaveformStore::AllocateBlockInMemory(StoreBlock& block) {
  if (spilled_count_ != 0) return;
  // The first block of an analysis always reads.
  if (blocksOnReading_ == 0 || blocks_.size() == 1) {
    const MemoryStatus status = memoryStatus_();
    if (status.availablePhysical < kStoreMinimumPhysical || status.availablePageFile < kStoreMinimumPageFile) {
      blocksOnReading_ = 0;
      return;
    }
    const uint64_t spare = std::min(status.availablePhysical - kStoreMinimumPhysical,
                                    status.availablePageFile - kStoreMinimumPageFile) /
                           4;
    const uint64_t block_bytes = std::max<uint64_t>(1, BlockValues() * sizeof(double));
    // This block (the reading allows it) and those that fit in the spare memory.
    blocksOnReading_ = static_cast<int>(std::clamp<uint64_t>(spare / block_bytes, 1, kBlocksPerReading));
  }
  --blocksOnReading_;
  block.rows = NewZeroedBuffer(BlockValues());
}

bool WaveformStore::OpenSpillFile() {
  std::string path = TemporaryDirectory() + "/graph6-XXXXXX";
  const int descriptor = ::mkstemp(path.data());
  if (descriptor >= 0) {
    // The name goes at once: the file is reached only through this stream and disappears with
    // it, also when the program ends without closing it.
    ::unlink(path.c_str());
    spill_file_ = ::fdopen(descriptor, "wb+");
  }
  if (spill_file_ == nullptr) {
    const int error = errno;
    if (descriptor >= 0) ::close(descriptor);
    current_block_ = -1;
    failed_ = true;
    spill_path_ = path;
    ReportSpillError(error);
    spill_path_.clear();
    return false;
  }
  spill_path_ = path;
  return true;
}

void WaveformStore::ReportSpillError(int error) {
  SetLastErrorText(spill_path_);
  // Over the main window.
  ShowMessage("PE", static_cast<MessageWindow*>(nullptr), FileErrorCode(error));
}
