#include "plots/waveform_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/program_state.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "engine/analysis_limits.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "tests/core/allocation_limit.h"

namespace {

MemoryStatus Plenty() { return {std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max()}; }
MemoryStatus LowPhysical() { return {kStoreMinimumPhysical - 1, std::numeric_limits<uint64_t>::max()}; }
MemoryStatus JustEnough() { return {kStoreMinimumPhysical, kStoreMinimumPageFile}; }
MemoryStatus LowPageFile() { return {std::numeric_limits<uint64_t>::max(), kStoreMinimumPageFile - 1}; }

// A store's out-of-memory report as an error of the run (what an analysis's data do).
WaveformStore::OutOfMemoryReport ReportIn(RunContext& run) {
  return [&run] { ReportOutOfMemoryInRun(run); };
}

// A store of one graph with its own X and Y rows (rows 1 and 2), reset and with one run begun.
class WaveformStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetRunControl(run);
    const StoreGraphSpec graph;
    ASSERT_EQ(store.PrepareDataStore({&graph, 1}, 1), kOk);
    store.ResetDataStore();
    ASSERT_EQ(store.BeginRun({}), kOk);
  }
  void TearDown() override { ResetRunControl(run); }

  // Adds points 0 .. count-1 of graph 0 with Y = f(index).
  void AddPoints(int count, double scale) {
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(store.AddRunPoint(0), 1);
      const int32_t index = store.Graphs()[0].newestIndex;
      store.SetValue(1, index, index * 0.5);
      store.SetValue(2, index, index * scale);
    }
  }

  RunContext run;
  WaveformStore store{ReportIn(run)};
};

TEST_F(WaveformStoreTest, PointsLandInBlocksOf1024AndReadBackAcrossBoundaries) {
  AddPoints(1025, 3.0);
  EXPECT_EQ(store.BlockCount(), 2) << "index 1023 stays in block 0, index 1024 makes block 1";
  for (int32_t index : {0, 1, 1023, 1024, 500, 1023, 1024}) {
    EXPECT_EQ(store.GetValue(2, index), index * 3.0) << index;
    EXPECT_EQ(store.GetValue(1, index), index * 0.5) << index;
  }
  EXPECT_EQ(store.GetValue(2, 5000), 0.0) << "a block never written reads 0";
  EXPECT_EQ(store.BlockCount(), 2) << "a read makes no block";
  EXPECT_EQ(store.GetValue(3, 0), 0.0) << "a row the store does not have";
  EXPECT_EQ(store.GetValue(2, -1), 0.0);
}

TEST_F(WaveformStoreTest, RunsKeepTheirPointRangesAndParameters) {
  AddPoints(3, 1.0);
  RunRecord second;
  second.runNumber = 2;
  second.temperature = 85.0;
  second.stepValues[0] = 1e3;
  ASSERT_EQ(store.BeginRun(second), kOk);
  EXPECT_EQ(store.NewestRunOffset(0), -1) << "right after a run begins";
  EXPECT_TRUE(store.Graphs()[0].newRun);
  AddPoints(2, 1.0);
  // More runs than prepared for: the tables grow.
  ASSERT_EQ(store.BeginRun({}), kOk);
  AddPoints(4, 1.0);

  EXPECT_EQ(store.RunCount(), 3);
  EXPECT_EQ(store.Run(1).temperature, 85.0);
  EXPECT_EQ(store.Run(1).stepValues[0], 1e3);
  const StoreGraph& graph = store.Graphs()[0];
  EXPECT_EQ(graph.firstIndex[1], 3);
  EXPECT_EQ(graph.lastIndex[1], 4);
  EXPECT_EQ(graph.firstIndex[2], 5);
  EXPECT_EQ(graph.lastIndex[2], 8);
  EXPECT_EQ(store.FindRun(4, 0), 1);
  EXPECT_EQ(store.FindRun(0, 0), 0);
  EXPECT_EQ(store.FindRun(9, 0), -1);
  EXPECT_EQ(store.RunFirstIndex(0, 4), 3);
  EXPECT_EQ(store.RunFirstIndex(0, 9), 5) << "no run holds it: the newest run";
  EXPECT_EQ(store.NewestRunOffset(0), 3);
  EXPECT_EQ(store.GetRunValue(1, 0, 1, 2), 6 * 0.5);
  EXPECT_EQ(store.GetRunValue(1, 0, 0, 7), 0.0) << "a run that does not exist";
}

TEST_F(WaveformStoreTest, LowMemorySpillsThisAndEveryLaterBlockAndReadsThemBack) {
  AddPoints(1024, 2.0);  // block 0 in memory
  store.SetMemoryStatusReader(&LowPhysical);
  AddPoints(1024, 2.0);  // block 1 spills
  store.SetMemoryStatusReader(&ReadMemoryStatus);
  AddPoints(2048, 2.0);  // memory is free again, but blocks 2 and 3 spill as well
  EXPECT_FALSE(store.BlockSpilled(0));
  EXPECT_TRUE(store.BlockSpilled(1));
  EXPECT_TRUE(store.BlockSpilled(3));
  EXPECT_EQ(store.SpilledCount(), 3);
  ASSERT_FALSE(store.SpillFilePath().empty());
  EXPECT_FALSE(std::filesystem::exists(store.SpillFilePath())) << "the spill file has no name on disk";

  // Every value reads back, in any order, also after writes into other blocks.
  for (int32_t index : {1024, 4095, 0, 2047, 2048, 3000, 1500, 4000, 1024})
    EXPECT_EQ(store.GetValue(2, index), index * 2.0) << index;
  // A block's stretch of X and Y values read together, from a spilled block while the block
  // written last waits dirty in the shared buffer, and from a block in memory.
  for (const int32_t from : {2040, 1500, 10}) {
    int32_t x_count = 0, y_count = 0;
    const double* xs = store.ValuesFrom(1, from, x_count);
    const double* ys = store.ValuesFrom(2, from, y_count);
    ASSERT_NE(xs, nullptr);
    ASSERT_NE(ys, nullptr);
    EXPECT_EQ(x_count, 1024 - from % 1024);
    EXPECT_EQ(y_count, x_count);
    for (int32_t i = 0; i < x_count; ++i) {
      EXPECT_EQ(xs[i], (from + i) * 0.5) << from + i;
      EXPECT_EQ(ys[i], (from + i) * 2.0) << from + i;
    }
    store.SetValue(2, 4000, 4000 * 2.0);
  }
  int32_t none = 1;
  EXPECT_EQ(store.ValuesFrom(2, 9000, none), nullptr) << "a block never written";
  EXPECT_EQ(none, 0);
  store.SetValue(2, 1030, -7.0);
  store.SetValue(2, 3100, -8.0);
  EXPECT_EQ(store.GetValue(2, 1030), -7.0);
  EXPECT_EQ(store.GetValue(2, 3100), -8.0);
  EXPECT_EQ(store.GetValue(2, 1031), 1031 * 2.0);
  EXPECT_FALSE(store.Failed());

  // The next analysis uses the file's slots again; nothing of this one shows through.
  store.SetMemoryStatusReader(&LowPhysical);
  store.ResetDataStore();
  store.SetValue(2, 2048 + 5, 9.0);
  store.SetValue(2, 5, 1.0);
  EXPECT_EQ(store.GetValue(2, 1024 + 5), 0.0);
  EXPECT_EQ(store.GetValue(2, 2048 + 5), 9.0);
  EXPECT_EQ(store.GetValue(2, 5), 1.0);
  store.SetMemoryStatusReader(&ReadMemoryStatus);

  store.FreeDataStore();
  store.CloseSpillFile();
  EXPECT_TRUE(store.SpillFilePath().empty());
}

TEST(WaveformStoreMemory, TheThresholdsDecideWhereANewBlockGoes) {
  struct Case {
    MemoryStatus (*status)();
    bool spilled;
  };
  const Case cases[] = {{&Plenty, false}, {&JustEnough, false}, {&LowPhysical, true}, {&LowPageFile, true}};
  for (const Case& c : cases) {
    RunContext run;
    WaveformStore store(ReportIn(run));
    store.SetMemoryStatusReader(c.status);
    const StoreGraphSpec graph;
    ASSERT_EQ(store.PrepareDataStore({&graph, 1}, 1), kOk);
    store.ResetDataStore();
    EXPECT_EQ(store.BlockSpilled(0), c.spilled);
  }
}

// The memory status the reader below reports.
MemoryStatus shownMemory;
MemoryStatus ShownMemory() { return shownMemory; }

TEST(WaveformStoreMemory, AReadingServesOnlyTheBlocksItsSpareMemoryCovers) {
  // A block of one graph: rows 0 (X), 1 and 2, 1024 points each.
  constexpr uint64_t kBlockBytes = 3 * 1024 * sizeof(double);
  struct Case {
    uint64_t spare;  // beyond the minimum of physical memory at the analysis's first reading
    int inMemory;    // the blocks made before memory ran short that stay in memory
  };
  const Case cases[] = {
      {0, 1},                                          // every block reads: the second one spills
      {4 * 3 * kBlockBytes, 3},                        // a quarter of the spare memory holds 3 blocks
      {std::numeric_limits<uint64_t>::max() / 2, 64},  // plenty: the store still reads every 64 blocks
  };
  for (const Case& c : cases) {
    RunContext run;
    WaveformStore store(ReportIn(run));
    shownMemory = {kStoreMinimumPhysical + c.spare, std::numeric_limits<uint64_t>::max()};
    store.SetMemoryStatusReader(&ShownMemory);
    const StoreGraphSpec graph;
    ASSERT_EQ(store.PrepareDataStore({&graph, 1}, 1), kOk);
    store.ResetDataStore();
    ASSERT_EQ(store.BeginRun({}), kOk);
    // Memory runs short once the analysis has begun.
    shownMemory = LowPhysical();
    for (int32_t i = 0; i < 70 * 1024; ++i) {
      ASSERT_EQ(store.AddRunPoint(0), 1);
      store.SetValue(2, i, i * 1.0);
    }
    ASSERT_FALSE(store.Failed());
    int in_memory = 0;
    while (in_memory < store.BlockCount() && !store.BlockSpilled(in_memory)) ++in_memory;
    EXPECT_EQ(in_memory, c.inMemory) << c.spare;
    EXPECT_EQ(store.SpilledCount(), store.BlockCount() - in_memory) << "every later block spills as well";
    EXPECT_EQ(store.GetValue(2, 70 * 1024 - 1), 70 * 1024 - 1.0);
    // A new analysis reads afresh.
    store.ResetDataStore();
    EXPECT_TRUE(store.BlockSpilled(0)) << c.spare;
    ResetRunControl(run);
  }
}

TEST(WaveformStoreMemory, ABlockThatCannotBeAllocatedSpills) {
  RunContext run;
  WaveformStore store(ReportIn(run));
  const StoreGraphSpec graph;
  ASSERT_EQ(store.PrepareDataStore({&graph, 1}, 1), kOk);
  {
    // The table's growth succeeds, the block's buffer fails.
    ScopedAllocationLimit limit(1);
    store.ResetDataStore();
  }
  EXPECT_TRUE(store.BlockSpilled(0));
  store.SetValue(1, 10, 4.5);
  store.SetValue(1, 2000, 1.0);
  EXPECT_EQ(store.GetValue(1, 10), 4.5);
}

TEST(WaveformStoreMemory, OutOfMemoryIsReportedAndTheStoreStopsTakingPoints) {
  RunContext run;
  ResetRunControl(run);
  RecordingMessageSink sink;
  ScopedOverride installed(ProgramMessageRoutes().sink, static_cast<MessageSink*>(&sink));
  WaveformStore store(ReportIn(run));
  const StoreGraphSpec graph;
  {
    ScopedAllocationLimit limit(0);
    EXPECT_EQ(store.PrepareDataStore({&graph, 1}, 1), kErrorOutOfMemory);
  }
  ASSERT_FALSE(sink.Messages().empty());
  EXPECT_NE(sink.Messages().back().text.find("Insufficient memory."), std::string::npos);

  ResetRunControl(run);
  ASSERT_EQ(store.PrepareDataStore({&graph, 1}, 1), kOk);
  store.ResetDataStore();
  ASSERT_EQ(store.BeginRun({}), kOk);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(store.AddRunPoint(0), 1);
  {
    ScopedAllocationLimit limit(0);
    store.SetValue(1, 1024, 1.0);  // block 1 cannot be added
  }
  EXPECT_TRUE(store.Failed());
  EXPECT_EQ(store.AddRunPoint(0), 0) << "points stop being counted";
  EXPECT_EQ(store.GetValue(1, 1024), 0.0);
  ResetRunControl(run);
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (saved_.has_value()) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(WaveformStoreMemory, ASpillFileThatCannotBeMadeIsShownAndFailsTheStore) {
  RunContext run;
  ResetRunControl(run);
  RecordingMessageSink sink;
  ScopedOverride installed(ProgramMessageRoutes().sink, static_cast<MessageSink*>(&sink));
  ScopedEnvironment tmp("TMP", "/nonexistent-folder-of-the-store-test");
  WaveformStore store(ReportIn(run));
  store.SetMemoryStatusReader(&LowPhysical);
  const StoreGraphSpec graph;
  ASSERT_EQ(store.PrepareDataStore({&graph, 1}, 1), kOk);
  store.ResetDataStore();
  ASSERT_EQ(store.BeginRun({}), kOk);
  store.SetValue(1, 0, 1.0);
  store.SetValue(1, 1024, 2.0);  // block 0 must go to the file first
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_NE(sink.Messages()[0].text.find("nonexistent-folder-of-the-store-test"), std::string::npos)
      << sink.Messages()[0].text;
  EXPECT_TRUE(store.Failed());
  EXPECT_EQ(store.AddRunPoint(0), 0);
  EXPECT_EQ(store.GetValue(1, 1024), 0.0);
  ResetRunControl(run);
}

TEST(WaveformStoreRows, OnlyTheIndependentVariableSharesRowZero) {
  EXPECT_TRUE(UsesIndependentRow(kKindTransient, "T", true, false));
  EXPECT_FALSE(UsesIndependentRow(kKindTransient, "T", false, false)) << "logarithmic axis";
  EXPECT_FALSE(UsesIndependentRow(kKindTransient, "T", true, true)) << "digital graph";
  EXPECT_TRUE(UsesIndependentRow(kKindAc, "F", false, false));
  EXPECT_FALSE(UsesIndependentRow(kKindAc, "F", true, false));
  EXPECT_FALSE(UsesIndependentRow(kKindDc, "DCINPUT1", true, false));

  RunContext run;
  WaveformStore store(ReportIn(run));
  const std::vector<StoreGraphSpec> graphs = {{true, false, false}, {false, false, true}};
  ASSERT_EQ(store.PrepareDataStore(graphs, 1), kOk);
  EXPECT_EQ(store.Graphs()[0].rows[kStoreRowX], 0);
  EXPECT_EQ(store.Graphs()[0].rows[kStoreRowY], 1);
  EXPECT_EQ(store.Graphs()[1].rows[kStoreRowX], 2);
  EXPECT_EQ(store.Graphs()[1].rows[kStoreRowYImaginary], 7);
  EXPECT_EQ(store.RowCount(), 8);
}

TEST(WaveformStoreRows, RunCapacityCountsRunsTemperaturesAndSecondSweepValues) {
  struct Case {
    StoreRunCount count;
    int capacity;
  };
  const Case cases[] = {
      {{}, 1},
      {{3, false, 1, 100, 0, 25, false, 1}, 15},  // 3 steps x 5 temperatures
      {{2, true, 4, 0, 0, 0, false, 1}, 8},       // temperature list of 4
      {{2, false, 1, 100, 0, 25, true, 3}, 6},    // a DC sweep of the temperature
      {{0, false, 1, 0, 0, 0, false, 0}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(StoreRunCapacity(c.count), c.capacity);
}

}  // namespace
