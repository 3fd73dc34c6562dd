// The values of a plot view's waveforms: one row of doubles per stored quantity, addressed by a
// point index and cut into blocks of 1024 points. Blocks live in memory while the machine has
// memory to spare; once it runs low, this and every later block of the analysis goes to a
// private temporary spill file and is worked on through one shared block buffer. The store also
// keeps, per run of a stepped, temperature or Monte Carlo analysis, which point indexes of each
// graph belong to the run, and the run's parameters.
//
// Every accepted point passes through AddRunPoint and SetValue; repaints, cursors, numeric
// output and run-data replays read the values back with GetValue.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/memory_status.h"

struct RunControlFlags;

constexpr int32_t kStoreBlockPoints = 1024;
// Below either figure a new block goes to the spill file.
constexpr uint64_t kStoreMinimumPhysical = 0x80000;
constexpr uint64_t kStoreMinimumPageFile = 0x100000;

// The parameters of one run.
struct RunRecord {
  int32_t runNumber = 0;  // the analysis's run counter at the run's start
  double temperature = 0.0;
  std::array<double, 10> stepValues{};  // the stepping entries' values (analysis plot view only)
  double dcVariable2 = 0.0;             // the DC sweep's second variable
};

// Store row slots of a graph.
constexpr int kStoreRowX = 0;
constexpr int kStoreRowY = 1;
constexpr int kStoreRowXReal = 2;
constexpr int kStoreRowXImaginary = 3;
constexpr int kStoreRowYReal = 4;
constexpr int kStoreRowYImaginary = 5;

// How a graph is stored: whether its X and Y quantities are the independent variable (which
// every such graph shares in row 0), and whether it keeps the four complex parts as well (AC
// graphs and performance plots).
struct StoreGraphSpec {
  bool xIsIndependent = false;
  bool yIsIndependent = false;
  bool complexParts = false;
};

// Whether an axis shares the independent row: its expression is the single variable T of a
// transient analysis on a linear axis, or F of an AC analysis on a logarithmic axis, and the
// graph is not digital. `single_variable` is the expression's one variable (empty otherwise).
bool UsesIndependentRow(int analysis_kind, std::string_view single_variable, bool linear_axis, bool digital);

// What the store keeps of one graph.
struct StoreGraph {
  std::array<int32_t, 6> rows{};  // store rows by slot (kStoreRowX...)
  int32_t newestIndex = -1;       // -1 while the graph has no point
  std::vector<int32_t> firstIndex;  // per run
  std::vector<int32_t> lastIndex;   // per run
  bool newRun = false;  // the next segment starts a run and is not joined to the previous one
};

// The runs an analysis can make: the total runs (at least 1) times the temperatures (unless a
// DC sweep sweeps the temperature) times the values of a DC sweep's second variable.
struct StoreRunCount {
  int totalRuns = 1;
  bool temperatureList = false;
  int temperatureListCount = 1;
  double temperatureHigh = 0.0;
  double temperatureLow = 0.0;
  double temperatureStep = 0.0;
  bool dcSweepsTemperature = false;
  int dcVariable2Count = 1;  // 1 when the analysis is not a DC sweep with a second variable
};
int StoreRunCapacity(const StoreRunCount& count);

class WaveformStore {
 public:
  // What the store calls when memory runs out: its owner reports "Insufficient memory." as an
  // error of the run that fills the store.
  using OutOfMemoryReport = std::function<void()>;
  explicit WaveformStore(OutOfMemoryReport report_out_of_memory)
      : reportOutOfMemory_(std::move(report_out_of_memory)) {}
  ~WaveformStore();
  WaveformStore(const WaveformStore&) = delete;
  WaveformStore& operator=(const WaveformStore&) = delete;

  // Sizes the store for an analysis: row numbers of every graph, run tables of `run_capacity`
  // entries, the shared block buffer. Out of memory is reported (through the owner's report) and
  // returned; the store keeps what it got.
  int PrepareDataStore(std::span<const StoreGraphSpec> graphs, int run_capacity);
  // Empties the blocks and makes block 0 current: the store is ready for the first run.
  void ResetDataStore();
  // The reader of the memory status the store checks before a new block (the system's, unless a
  // test gives the figures it needs). A new reader is asked at the next block.
  void SetMemoryStatusReader(MemoryStatus (*reader)()) {
    memoryStatus_ = reader;
    blocksOnReading_ = 0;
  }
  // Opens the next run. The run tables grow when more runs begin than prepared for; 15002
  // (reported) when they cannot.
  int BeginRun(const RunRecord& record);
  // Counts a new point of the graph: 1, or 0 when the store takes no more points.
  int AddRunPoint(int graph);
  // Takes the graph's newest point back, so that the next point counted replaces it.
  void TakeBackPoint(int graph);
  // The store's record of a graph, for code that renumbers its points (point reduction).
  StoreGraph& MutableGraph(int graph) { return graphs_[static_cast<size_t>(graph)]; }
  // Stores a value; dropped when its block cannot be reached.
  void SetValue(int row, int32_t index, double value);
  // The stored value, or 0.0 when its block cannot be reached (also a block never written).
  double GetValue(int row, int32_t index);
  // The stored values of a row from the index on that lie side by side (to the end of the
  // index's block), their number in `count`; null (count 0) when the block cannot be reached.
  // They stay there until a value of another block is reached.
  const double* ValuesFrom(int row, int32_t index, int32_t& count);
  // GetValue at the run's first point index of the graph plus the offset.
  double GetRunValue(int row, int graph, int32_t offset, int run);
  // The graph's newest point index minus the first index of the newest run (-1 right after a
  // run begins).
  int32_t NewestRunOffset(int graph) const;
  // The first run that holds the point index, or -1.
  int FindRun(int32_t index, int graph) const;
  // The first index of the run holding the point; of the newest run when none holds it; 0
  // when there is no run.
  int32_t RunFirstIndex(int graph, int32_t index) const;
  // Frees the runs, blocks and shared buffer (the spill file stays until CloseSpillFile).
  void FreeDataStore();
  // Closes and removes the spill file.
  void CloseSpillFile();

  // In probe mode a failed spill write also stops the probing run as Esc does: `run_control` is
  // that run's (null: not probing).
  void SetProbeMode(RunControlFlags* run_control) { probe_run_control_ = run_control; }

  int RowCount() const { return row_count_; }
  int RunCount() const { return static_cast<int>(runs_.size()); }
  const RunRecord& Run(int run) const { return runs_[static_cast<size_t>(run)]; }
  const std::vector<StoreGraph>& Graphs() const { return graphs_; }
  bool Failed() const { return failed_; }
  int BlockCount() const { return static_cast<int>(blocks_.size()); }
  int SpilledCount() const { return spilled_count_; }
  bool BlockSpilled(int block) const;
  // The spill file's path while one is open (the file itself is already unlinked).
  const std::string& SpillFilePath() const { return spill_path_; }

 private:
  struct StoreBlock {
    bool spilled = false;
    int32_t slot = 0;                 // position in the spill file
    std::unique_ptr<double[]> rows;   // row r at r * 1024 (in-memory blocks)
  };

  double* LocateValue(int row, int32_t index, bool write);
  bool FlushCurrentBlock();
  bool LoadSpilledBlock(int block);
  bool AppendBlocksUpTo(int block);
  void AllocateBlockInMemory(StoreBlock& block);
  bool OpenSpillFile();
  void ReportSpillError(int error);
  size_t BlockValues() const { return static_cast<size_t>(row_count_) * kStoreBlockPoints; }

  std::vector<StoreGraph> graphs_;
  std::vector<RunRecord> runs_;
  size_t run_capacity_ = 0;
  std::vector<StoreBlock> blocks_;
  std::unique_ptr<double[]> shared_rows_;
  int row_count_ = 0;
  int shared_row_count_ = 0;
  int32_t highest_written_slot_ = -1;
  int32_t current_block_ = -1;
  int32_t spilled_count_ = 0;
  bool failed_ = false;
  MemoryStatus (*memoryStatus_)() = ReadMemoryStatus;
  // The blocks that may still go into memory on the last reading of the memory status without
  // reading it again (see AllocateBlockInMemory).
  int blocksOnReading_ = 0;
  OutOfMemoryReport reportOutOfMemory_;
  bool dirty_ = false;
  RunControlFlags* probe_run_control_ = nullptr;
  std::FILE* spill_file_ = nullptr;
  std::string spill_path_;
};
