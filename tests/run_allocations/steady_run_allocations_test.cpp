// Once a run is under way its loops allocate nothing: the time loop with its Newton iterations
// and the AC frequency loop reuse what the run's set-up made. The program's operator new is
// replaced here (this test program holds nothing else, so the replacement touches no other
// test) to count every allocation while a count is open; the run's results open it at an
// accepted point after the first few and close it when the run ends, so the set-up, the
// operating point and the results' own storage stay outside the count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/analysis_limits.h"
#include "engine/run_results.h"
#include "engine/run_status.h"
#include "tests/netlist/text_circuit_fixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* CountedAllocation(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// Every plain form of allocation and release goes through malloc and free, so that none of them
// pairs with another allocator's form.
void* operator new(std::size_t size) {
  if (void* memory = CountedAllocation(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* memory = CountedAllocation(size)) return memory;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

// The point from which a run's allocations are counted: by then the run is in its steady part.
constexpr long kFirstCountedPoint = 5;

// Results that keep nothing: they count the accepted points and open the allocation count at
// kFirstCountedPoint; the end of the run closes it.
class SteadyPartResults : public RunResults {
 public:
  int BeginAnalysis(const AnalysisBegin&, AnalysisPlan&) override { return kOk; }
  void BeginRun(const RunBegin&) override {}
  void OperatingPointFound(const EngineState&) override {}
  void AcceptPoint(double, std::span<const double>) override {
    if (++points == kFirstCountedPoint) {
      allocations = 0;
      counting = true;
    }
  }
  void EndRun(int) override { counting = false; }
  int EndAnalysis(int result, const RunInputs&) override {
    counting = false;
    return result;
  }
  int CircuitRebuilt(EngineState&) override { return kOk; }
  bool StepControlPoint(double&, double&) override { return false; }
  bool FirstCurveValue(double&, double&) override { return false; }
  MessageWindow* RunErrorFound(const RunErrorDisplay&) override { return nullptr; }
  void TogglePlotUpdates(RunDrawTarget*) override {}

  long points = 0;
};

// A status without a status bar that keeps nothing either.
class QuietRunStatus : public RunStatus {
 public:
  bool StatusBarShown() const override { return false; }
  void ShowModeText() override {}
  void ShowStatusPrompt(const std::string&) override {}
  std::string StatusText() const override { return {}; }
  void SetStatusText(const std::string&) override {}
  void BeginProgress(int) override {}
  void SetProgressPosition(int) override {}
  void EndProgress() override {}
  int PollKeyPress() override { return 0; }
  double NowSeconds() override { return 0.0; }
};

struct SteadyRunCase {
  const char* name;
  std::string text;
  int kind;
  uint32_t options;
  // The analysis limits the run is given: (field, text).
  std::vector<std::pair<int, const char*>> limits;
};

std::string RcLadder(int sections) {
  std::string text = "RC ladder\nV1 N0 0 DC 0 AC 1\n";
  for (int k = 1; k <= sections; ++k) {
    text += "R" + std::to_string(k) + " N" + std::to_string(k - 1) + " N" + std::to_string(k) + " 1K\n";
    text += "C" + std::to_string(k) + " N" + std::to_string(k) + " 0 1P\n";
  }
  return text + ".END\n";
}

class SteadyRunAllocationsTest : public TextCircuitTest {
 protected:
  void SetUp() override {
    TextCircuitTest::SetUp();
    SetRunStatus(&quiet_);
  }

  // The allocations of the run's steady part; -1 when the run failed or was too short to count.
  long SteadyAllocations(const SteadyRunCase& c) {
    if (driver_ != nullptr) driver_->EndAnalysis(true);
    circuit_.textArea = c.text;
    driver_ = std::make_unique<AnalysisRunDriver>(circuit_);
    driver_->RunAnalysis(c.kind, false);
    if (driver_->BuildError != 0) return -1;
    inputs_.options = c.options;
    for (const auto& [field, text] : c.limits) inputs_.limits[field] = text;
    SteadyPartResults results;
    const int result = driver_->RunSetUpAnalysis(inputs_, results);
    counting = false;
    if (result != kOk || results.points <= kFirstCountedPoint + 10) return -1;
    return allocations;
  }

  QuietRunStatus quiet_;
  // .AC and .DC lines are the limits the test gives itself.
  ScopedOverride<DotCommandDispatch> ac_commands_{
      DotCommandDispatcher(), [](NetlistBuildState& build, Circuit& circuit, const std::string& line) {
        return StartsWithDotKeyword(line, ".AC") || StartsWithDotKeyword(line, ".DC")
                   ? 0
                   : ReadModelAndSkipAnalysisStatements(build, circuit, line);
      }};
};

// The count sees what it must see: an allocation while it is open, and nothing while closed.
TEST(AllocationCountTest, CountsAllocationsWhileOpen) {
  allocations = 0;
  counting = true;
  auto kept = std::make_unique<std::vector<double>>(100);
  counting = false;
  auto more = std::make_unique<double>(1.0);
  EXPECT_EQ(allocations, 2);
}

TEST_F(SteadyRunAllocationsTest, TimeAndFrequencyLoopsAllocateNothingOnceUnderWay) {
  auto transient = [](const char* range, const char* step) {
    return std::vector<std::pair<int, const char*>>{{kTransientTimeRange, range}, {kTransientMaxStep, step}};
  };
  auto ac = [](const char* range, const char* points) {
    return std::vector<std::pair<int, const char*>>{{kAcFrequencyRange, range}, {kAcPoints, points}};
  };
  const SteadyRunCase cases[] = {
      {"MOSFET ring", ExampleText("cmos_ring_oscillator.ckt"), kKindTransient, kLimitsOperatingPoint, transient("20n", "0.01n")},
      {"diode bridge", ExampleText("diode_bridge.ckt"), kKindTransient, kLimitsOperatingPoint, transient("2m", "2u")},
      {"BJT amplifier", ExampleText("bjt_amplifier.ckt"), kKindTransient, kLimitsOperatingPoint, transient("2m", "5u")},
      {"coupled RLC", ExampleText("rlc_coupled.ckt"), kKindTransient, kLimitsOperatingPoint, transient("4m", "5u")},
      // The pulse's corners are fed to the time event queue as the run reaches them.
      {"pulse train", "Pulse train\nV1 1 0 PULSE(0 1 1U 0.1U 0.1U 2U 5U)\nR1 1 2 1K\nC1 2 0 1N\n.END\n", kKindTransient,
       kLimitsOperatingPoint, transient("200u", "1u")},
      {"RC ladder AC", RcLadder(200), kKindAc, kAcStepLog | kLimitsOperatingPoint, ac("1G,1", "61")},
      {"MOSFET amplifier AC", ExampleText("mosfet_amp_ac.ckt"), kKindAc, kAcStepLog | kLimitsOperatingPoint, ac("100MEG,10", "41")},
      {"BJT stage AC", ExampleText("bjt_ce_stage_ac.ckt"), kKindAc, kAcStepLog | kLimitsOperatingPoint, ac("100MEG,10", "41")},
      // Each point of a DC sweep is a Newton iteration of its own, from the point before.
      {"CMOS inverter DC sweep", ExampleText("cmos_inverter_dc.ckt"), kKindDc, 0,
       {{kDcVariable1Name, "VIN"}, {kDcVariable1Range, "5,0,0.01"}}},
  };
  for (const SteadyRunCase& c : cases) {
    EXPECT_EQ(SteadyAllocations(c), 0) << c.name << ": " << LastMessageText();
  }
}

}  // namespace
