/*
 * Checks parameter stepping on two levels. The ParameterSteppingValues tests need no circuit: they
 * step plain doubles and ask which parameter changes call for a rebuild. The SteppedAnalysisTest
 * tests run whole text circuits: Run starts an AnalysisRunDriver, lets the test fill in stepping,
 * temperature or Monte Carlo settings, records the runs, and lets the test inspect the circuit
 * before the analysis ends. The node values of each run's first point are then compared with
 * values worked out by hand, and the rebuild count and restored parameters are checked too.
 */
#include "netlist/parameter_stepping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "core/random_generator.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "models/diode.h"
#include "models/model_temperature.h"
#include "models/resistor.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/device_instance.h"
#include "netlist/spice_node_names.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "plots/analysis_setups_target.h"
#include "plots/default_plot_expressions.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

// --- The values of one entry ------------------------------------------------------------------

// The values an entry of the method gives, one per run, through the first/next operations on a
// plain value.
struct Walk {
  // Code from CheckLogStepRange, 0 when the range is accepted; with any other code `values` stays
  // empty.
  int error = 0;
  std::vector<double> values;
};

// Does for one entry what a stepped analysis does: fills slot 0, goes to the first step, advances
// once per run and reads the target after each advance. A refused log range returns before the
// target is attached.
Walk WalkEntry(int method, double from, double to, double step, std::vector<double> list = {}) {
  Walk walk;
  // No case steps to 42, so finding it again at the end proves a real restore.
  double value = 42.0;
  SteppingRun run;
  StepEntry& entry = run.entries[0];
  entry.method = method;
  entry.from = list.empty() ? from : list.front();
  entry.to = to;
  entry.list = list;
  if (method != kStepList) {
    // The step is normalized first because both the range check and the count work with the
    // result. A linear step of 0.25 from 2 to 1 walks down, and a log step of 0.1 from 1 to 100
    // walks up by 10.
    entry.step = NormalizeStepValue(from, to, step, method == kStepLog);
    if (method == kStepLog) walk.error = CheckLogStepRange(from, to, entry.step);
    if (walk.error != 0) return walk;
  }
  // Counting needs the method and the range or list in place: 1 to 2 by 0.25 gives 5 steps, both
  // ends included.
  entry.steps = CountEntrySteps(entry);
  entry.target = &value;
  // There is no circuit in which to look up a name, so the entry is marked as resolved by hand.
  entry.partValue = entry.resolved = true;
  run.active = true;
  entry.firstCall = true;
  SetStepsToFirst(run);
  bool rebuilt = false;
  for (int i = 0; i < entry.steps; ++i) {
    // The value is read after the advance, so the first advance must deliver the start value
    // itself and not the one after it.
    AdvanceSteps(run, {}, rebuilt);
    walk.values.push_back(value);
  }
  RestoreSteppedValues(run);
  EXPECT_EQ(value, 42.0) << "the value before stepping comes back";
  return walk;
}

TEST(ParameterSteppingValues, MethodsGiveTheirValuesOrTheirMessage) {
  struct Case {
    const char* what;
    int method;
    double from, to, step;
    std::vector<double> list;
    std::vector<double> values;
    int error;
  };
  // A linear step larger than the range still visits both ends: 0 to 1 by 5 gives 0 and 1. Refused
  // log cases list no values, because the walk stops at the check.
  const Case cases[] = {
      {"linear up", kStepLinear, 1, 2, 0.25, {}, {1, 1.25, 1.5, 1.75, 2}, 0},
      {"linear down", kStepLinear, 2, 1, 0.25, {}, {2, 1.75, 1.5, 1.25, 1}, 0},
      {"linear step 0", kStepLinear, 3, 3, 0, {}, {3}, 0},
      {"linear step beyond the range", kStepLinear, 0, 1, 5, {}, {0, 1}, 0},
      {"log up", kStepLog, 1, 1000, 10, {}, {1, 10, 100, 1000}, 0},
      {"log down", kStepLog, 1000, 1, 10, {}, {1000, 100, 10, 1}, 0},
      {"log negative", kStepLog, -1, -1000, 10, {}, {-1, -10, -100, -1000}, 0},
      {"log ratio below 1 is the same ratio", kStepLog, 1, 100, 0.1, {}, {1, 10, 100}, 0},
      {"log step 1", kStepLog, 1, 10, 1, {}, {}, kLogStepRatio},
      {"log step negative", kStepLog, 1, 10, -2, {}, {}, kLogStepRatio},
      {"log from 0", kStepLog, 0, 10, 10, {}, {}, kLogStepZeroLimit},
      {"log signs differ", kStepLog, -1, 10, 10, {}, {}, kLogStepSameSign},
      {"list", kStepList, 0, 0, 0, {1, 2, 5}, {1, 2, 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Walk walk = WalkEntry(c.method, c.from, c.to, c.step, c.list);
    EXPECT_EQ(walk.error, c.error);
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the expected
    // size.
    ASSERT_EQ(walk.values.size(), c.values.size());
    // The tolerance is relative because the values reach from 1 to 1000: 1e-9 is allowed at 1 and
    // 1e-6 at 1000.
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(walk.values[i], c.values[i], 1e-9 * std::fabs(c.values[i]));
  }
}

TEST(ParameterSteppingValues, NestedEntriesCountLikeAnOdometerAndSimultaneousOnesMoveTogether) {
  for (const bool simultaneous : {false, true}) {
    SCOPED_TRACE(simultaneous ? "simultaneous" : "nested");
    double a = 0.0;
    double b = 0.0;
    SteppingRun run;
    run.simultaneous = simultaneous;
    run.active = true;
    const std::vector<double> a_values{1, 2, 3};
    // Simultaneous entries need equal counts. The nested case uses 3 and 4 values, so swapping the
    // two entries would not go unnoticed.
    const std::vector<double> b_values = simultaneous ? std::vector<double>{10, 20, 30} : std::vector<double>{10, 20, 30, 40};
    // Slots 0 and 3 are used on purpose apart: advancing has to pass over the unused slots between
    // them.
    for (auto [index, target, values] : {std::tuple{0, &a, a_values}, std::tuple{3, &b, b_values}}) {
      StepEntry& entry = run.entries[static_cast<size_t>(index)];
      entry.method = kStepList;
      entry.list = values;
      entry.from = values.front();
      entry.steps = static_cast<int>(values.size());
      entry.target = target;
      entry.partValue = entry.resolved = entry.firstCall = true;
    }
    SetStepsToFirst(run);
    std::vector<std::pair<double, double>> got;
    // Nested entries give the product of their counts, 3 * 4 = 12; simultaneous ones give the
    // common count, 3.
    const int runs = simultaneous ? 3 : 12;
    bool rebuilt = false;
    for (int i = 0; i < runs; ++i) {
      AdvanceSteps(run, {}, rebuilt);
      got.emplace_back(a, b);
    }
    std::vector<std::pair<double, double>> expected;
    if (simultaneous) {
      expected = {{1, 10}, {2, 20}, {3, 30}};
    } else {
      // The highest-numbered entry changes fastest.
      for (const double x : a_values) {
        for (const double y : b_values) expected.emplace_back(x, y);
      }
    }
    EXPECT_EQ(got, expected);
  }
}

// The last two arguments are the old and the new value. RS matters only when it leaves zero (0 to
// 10, but not 5 to 10), a new LEVEL calls for a rebuild, while IS and the resistor parameter do
// not even when they start at zero.
TEST(ParameterSteppingValues, OnlyStructuralParametersNeedARebuild) {
  const int rs = FindModelParamIndex(kModelDiode, "RS");
  const int is = FindModelParamIndex(kModelDiode, "IS");
  const int level = FindModelParamIndex(kModelNmos, "LEVEL");
  EXPECT_TRUE(ParameterChangeNeedsRebuild(kModelDiode, rs, false, 0.0, 10.0));
  EXPECT_FALSE(ParameterChangeNeedsRebuild(kModelDiode, rs, false, 5.0, 10.0));
  EXPECT_FALSE(ParameterChangeNeedsRebuild(kModelDiode, is, false, 0.0, 1e-14));
  EXPECT_TRUE(ParameterChangeNeedsRebuild(kModelNmos, level, false, 1.0, 2.0));
  EXPECT_FALSE(ParameterChangeNeedsRebuild(kModelResistor, 0, false, 0.0, 2.0));
}

// --- Stepped analyses of text circuits ----------------------------------------------------------

// A DC sweep of one point per curve gives each run's operating point; the circuit's stepping
// entries and temperature are set by each test.
class SteppedAnalysisTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    // The tests supply netlists through textArea, so the circuit is made a text circuit once the
    // base set-up is done.
    circuit_.kind = kCircuitText;
  }

  // Starts the analysis of the text, lets `adjust` set its stepping, runs it, lets `after`
  // look at the built circuit, and ends it; the run's result (or the start's).
  int Run(const std::string& text, const std::function<void(AnalysisKindSetup&)>& adjust,
          const std::function<void()>& after = {}, int kind = kKindDc) {
    // Setups, record, run control and temperature start afresh, so a second Run in the same test
    // does not inherit the stepping of the first.
    data.Setups() = AnalysisSetups{};
    AnalysisSetupsTarget settings(data.Setups());
    CircuitBuild(circuit_).analysisSettings = &settings;
    results.ClearRecord();
    ResetRunControl(run_);
    run_.expr.values.temp = 27.0;
    circuit_.textArea = text;
    AnalysisRunDriver driver(circuit_);
    // Lets Instance and ModelParameter reach the local driver while `after` runs.
    driver_ = &driver;
    int result = driver.StartAnalysis(kind);
    // If the start fails, neither callback is called and `nets` keeps the names of an earlier Run.
    if (result == kOk) {
      nets.clear();
      data.nodeNames.clear();
      for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
        // Only nets from 1 up have a place in a point's values; PerRun reads net - 1.
        if (entry.net <= 0) continue;
        data.nodeNames.emplace(entry.name, entry.net);
        nets[entry.name] = entry.net;
      }
      // Comes after the start, so that the test's settings are laid over what the text's own
      // analysis statement has put into the setup.
      adjust(data.Setups().kinds[static_cast<size_t>(kind)]);
      SetDefaultPlotExpressions(data.Setups().kinds[static_cast<size_t>(kind)], kind, {}, false, false);
      // The key is queued only now, so that it interrupts the runs and not the building of the
      // circuit.
      if (escape_in_run) status_.ScriptKeys({kEscapeKey});
      result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kind), results);
      rebuilds = driver.runRebuilds;
      // Called whether or not the runs succeeded, and before EndAnalysis, so that restored values
      // can be read from instances and models that still exist.
      if (after) after();
    }
    driver.EndAnalysis(true);
    driver_ = nullptr;
    // `settings` is local to this call, so the build must not keep a pointer to it.
    CircuitBuild(circuit_).analysisSettings = nullptr;
    return result;
  }

  static void Entry(AnalysisKindSetup& setup, int index, const char* name, const char* param, int flags,
                    const char* from, const char* to, const char* value) {
    // The flags combine the method with the kind of target: component, model or symbolic. `value`
    // holds the step of a linear entry, the ratio of a log entry or the text of a list; kStepOn is
    // added here so that no test can forget it.
    setup.stepping.entries[static_cast<size_t>(index)] = StepEntryTexts{name, param, from, to, value, flags | kStepOn};
  }

  // The node's value in each run (each run's first point).
  std::vector<double> PerRun(const std::string& node) const {
    std::vector<double> values;
    for (const RecordedRun& run : results.Runs()) {
      // A run without points gives NAN, which fails any EXPECT_NEAR, instead of reading from an
      // empty vector. An unknown node name throws in at().
      values.push_back(run.values.empty() ? NAN : run.values.front()[static_cast<size_t>(nets.at(node) - 1)]);
    }
    return values;
  }

  // The part instance of the analysis Run has open (for `after`).
  const DeviceInstance* Instance(const char* name) const {
    for (const DeviceRecord* d = driver_->Context().deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
      const auto& instance = static_cast<const DeviceInstance&>(*d);
      // The comparison is exact, so the name must be written in the case the build stored, such as
      // "R2".
      if (instance.qualifiedName == name) return &instance;
    }
    return nullptr;
  }
  double ModelParameter(int type, const char* param) const {
    // Looks only at the first model of the type, which is enough because these circuits define one
    // at most; without a model the result is NAN.
    const SimModel* model = ModelObjectList(driver_->Build(), type).head;
    return model == nullptr ? NAN : model->values[static_cast<size_t>(FindModelParamIndex(type, param))];
  }
  std::string LastMessage() const { return sink_.Messages().empty() ? std::string() : sink_.Messages().back().text; }

  // Must stay declared before `results`, which is constructed from it.
  AnalysisData data;
  AnalysisRunResults results{data};
  // The driver of the analysis Run has open; null outside it.
  AnalysisRunDriver* driver_ = nullptr;
  std::map<std::string, int> nets;
  // Copied from the driver before it goes away; holds the count of the latest Run that got as far
  // as its runs.
  int rebuilds = 0;
  bool escape_in_run = false;  // Esc is pressed as the runs begin
};

// V(2) is 10 * R2 / (R1 + R2), 5 V as written. The sweep list has a single value, so each run
// yields exactly one point.
constexpr const char* kDivider = "divider\nV1 1 0 DC 10\nR1 1 2 1K\nR2 2 0 1K\n.DC V1 LIST 10\n.PRINT DC V(2)\n.END\n";

TEST_F(SteppedAnalysisTest, AResistorSteppedGivesOneRunPerValueAndComesBack) {
  struct Case {
    const char* what;
    int method;
    const char* from;
    const char* to;
    const char* value;
    std::vector<double> ohms;
  };
  const Case cases[] = {
      {"linear", kStepLinear, "1K", "3K", "1K", {1e3, 2e3, 3e3}},
      {"log", kStepLog, "100", "10K", "10", {100, 1e3, 1e4}},
      {"list", kStepList, "", "", "1K, 4K, 9K", {1e3, 4e3, 9e3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double after_value = 0.0;
    double after_working = 0.0;
    const int result = Run(
        kDivider, [&](AnalysisKindSetup& s) { Entry(s, 0, "R2", "Value", c.method | kStepComponent, c.from, c.to, c.value); },
        [&] {
          const DeviceInstance* r2 = Instance("R2");
          // A failed ASSERT leaves only this lambda; after_value then stays 0 and the check after
          // the run fails as well.
          ASSERT_NE(r2, nullptr);
          after_value = *r2->valueReference;
          // The resistance is held twice, behind the instance's reference and in the device the
          // engine works with. Both have to return to 1K, or a later analysis could use a stepped
          // value.
          after_working = static_cast<const ::ResistorDevice*>(r2->device)->value;
        });
    ASSERT_EQ(result, kOk) << testing::PrintToString(MessageTexts());
    const std::vector<double> v2 = PerRun("2");
    ASSERT_EQ(v2.size(), c.ohms.size());
    for (size_t i = 0; i < c.ohms.size(); ++i) {
      // For 3K this is 10 * 3000 / 4000 = 7.5 V. The step value is checked both in the recorded
      // run and in the data store.
      EXPECT_NEAR(v2[i], 10.0 * c.ohms[i] / (1e3 + c.ohms[i]), 1e-6) << i;
      EXPECT_NEAR(results.Runs()[i].stepValues[0], c.ohms[i], 1e-9 * c.ohms[i]) << i;
      EXPECT_NEAR(data.Store().Run(static_cast<int>(i)).stepValues[0], c.ohms[i], 1e-9 * c.ohms[i]) << i;
    }
    EXPECT_EQ(after_value, 1e3);
    EXPECT_EQ(after_working, 1e3);
    // A new resistance is written in place, so none of the three methods may rebuild the circuit.
    EXPECT_EQ(rebuilds, 0);
  }
}

TEST_F(SteppedAnalysisTest, NestedAndSimultaneousEntriesGiveTheirRunsInOrder) {
  ASSERT_EQ(Run(kDivider,
                [&](AnalysisKindSetup& s) {
                  Entry(s, 0, "R1", "Value", kStepList | kStepComponent, "", "", "1K,3K");
                  // An empty parameter name steps the part's value, just as "Value" does for R1.
                  Entry(s, 1, "R2", "", kStepList | kStepComponent, "", "", "1K,2K,3K");
                }),
            kOk);
  std::vector<std::pair<double, double>> got;
  for (const RecordedRun& run : results.Runs()) got.emplace_back(run.stepValues[0], run.stepValues[1]);
  const std::vector<std::pair<double, double>> nested = {{1e3, 1e3}, {1e3, 2e3}, {1e3, 3e3},
                                                         {3e3, 1e3}, {3e3, 2e3}, {3e3, 3e3}};
  EXPECT_EQ(got, nested);
  const std::vector<double> v2 = PerRun("2");
  ASSERT_EQ(v2.size(), 6u);
  // The voltages show that both values were in force together: 3K over 1K gives 2.5 V, 1K over 3K
  // gives 7.5 V.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(v2[i], 10.0 * got[i].second / (got[i].first + got[i].second), 1e-6);

  ASSERT_EQ(Run(kDivider,
                [&](AnalysisKindSetup& s) {
                  s.stepping.simultaneous = true;
                  Entry(s, 0, "R1", "Value", kStepList | kStepComponent, "", "", "1K,3K");
                  // The methods may differ as long as the counts agree: 2K to 3K by 1K is two
                  // values, like the list of R1.
                  Entry(s, 1, "R2", "", kStepLinear | kStepComponent, "2K", "3K", "1K");
                }),
            kOk);
  got.clear();
  for (const RecordedRun& run : results.Runs()) got.emplace_back(run.stepValues[0], run.stepValues[1]);
  EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{1e3, 2e3}, {3e3, 3e3}}));
}

TEST_F(SteppedAnalysisTest, EntriesThatCannotRunAreRefusedWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void(AnalysisKindSetup&)> set;
    const char* message;
  };
  // Each entry breaks one rule. "1K(" is not a readable number, a blank list has no values, and 1
  // to 2000 by 1 would need 2000 cases where 1000 is the most allowed.
  const Case cases[] = {
      {"simultaneous counts differ",
       [](AnalysisKindSetup& s) {
         s.stepping.simultaneous = true;
         Entry(s, 0, "R1", "", kStepList | kStepComponent, "", "", "1K,2K,3K");
         Entry(s, 1, "R2", "", kStepList | kStepComponent, "", "", "1K,2K,3K,4K");
       },
       "same number of steps"},
      {"stepped twice",
       [](AnalysisKindSetup& s) {
         Entry(s, 0, "R2", "Value", kStepList | kStepComponent, "", "", "1K");
         // Differs from the first entry in case and slot, yet names the same parameter and so
         // counts as a repeat.
         Entry(s, 2, "r2", "value", kStepList | kStepComponent, "", "", "2K");
       },
       "Can't step 'R2.VALUE' more then once."},
      {"no such part", [](AnalysisKindSetup& s) { Entry(s, 0, "R9", "", kStepLinear | kStepComponent, "1", "2", "1"); },
       "Can't find a component named 'R9'."},
      {"no such define", [](AnalysisKindSetup& s) { Entry(s, 0, "RV", "", kStepLinear | kStepSymbolic, "1", "2", "1"); },
       "Can't find a define named 'RV'."},
      {"empty list", [](AnalysisKindSetup& s) { Entry(s, 0, "R2", "", kStepList | kStepComponent, "", "", " "); },
       "Missing list values."},
      {"bad from", [](AnalysisKindSetup& s) { Entry(s, 0, "R2", "", kStepLinear | kStepComponent, "1K(", "2K", "1"); },
       "Illegal From value."},
      {"log step 1", [](AnalysisKindSetup& s) { Entry(s, 0, "R2", "", kStepLog | kStepComponent, "1K", "2K", "1"); },
       "step can not be 0.0 or 1.0"},
      {"too many", [](AnalysisKindSetup& s) { Entry(s, 0, "R2", "", kStepLinear | kStepComponent, "1", "2000", "1"); },
       "More than 1000 cases"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(kDivider, c.set), kErrorReported);
    EXPECT_NE(LastMessage().find(c.message), std::string::npos) << LastMessage();
    // The refusal has to come before the first run, so nothing may have been recorded.
    EXPECT_TRUE(results.Runs().empty());
  }
}

TEST_F(SteppedAnalysisTest, ASteppedParamRebuildsTheCircuitForEachValue) {
  const std::string text =
      "param\n.PARAM RV=1K\nV1 1 0 DC 10\nR1 1 2 1K\nR2 2 0 {RV}\n.DC V1 LIST 10\n.PRINT DC V(2)\n.END\n";
  double after = 0.0;
  // R2 takes its value from {RV} when the circuit is built, so stepping RV has to go through a
  // rebuild and not through a write to the resistor. The entry's name matches in lower case.
  ASSERT_EQ(Run(text, [](AnalysisKindSetup& s) { Entry(s, 0, "rv", "", kStepList | kStepSymbolic, "", "", "1K,3K,9K"); },
                [&] { after = *Instance("R2")->valueReference; }),
            kOk)
      << testing::PrintToString(MessageTexts());
  const std::vector<double> v2 = PerRun("2");
  ASSERT_EQ(v2.size(), 3u);
  EXPECT_NEAR(v2[0], 5.0, 1e-6);
  EXPECT_NEAR(v2[1], 7.5, 1e-6);
  // With RV at 9K the divider gives 10 * 9 / 10 = 9 V.
  EXPECT_NEAR(v2[2], 9.0, 1e-6);
  EXPECT_EQ(rebuilds, 3);
  EXPECT_EQ(after, 1e3) << "the circuit is built as it is after the runs";
}

TEST_F(SteppedAnalysisTest, TransientAndAcRunsAreSteppedAndRebuiltToo) {
  for (const int kind : {kKindTransient, kKindAc}) {
    SCOPED_TRACE(kind);
    // The source carries both a DC and an AC value, so one circuit serves both analyses and only
    // the analysis lines differ.
    const std::string text = "param\n.PARAM RV=1K\nV1 1 0 DC 10 AC 1\nR1 1 2 1K\nR2 2 0 {RV}\nC1 2 0 1N\n" +
                             std::string(kind == kKindTransient ? ".TRAN 1U 10U\n.PRINT TRAN V(2)\n" : ".AC LIN 3 1K 3K\n.PRINT AC V(2)\n") +
                             ".END\n";
    ASSERT_EQ(Run(text, [](AnalysisKindSetup& s) { Entry(s, 0, "RV", "", kStepList | kStepSymbolic, "", "", "1K,3K"); }, {},
                  kind),
              kOk)
        << testing::PrintToString(MessageTexts());
    ASSERT_EQ(results.Runs().size(), 2u);
    EXPECT_EQ(results.Runs()[1].stepValues[0], 3e3);
    EXPECT_EQ(rebuilds, 2);
    // A rebuild between the runs must not change how many points a run records.
    EXPECT_EQ(results.Runs()[1].x.size(), results.Runs()[0].x.size());
    if (kind == kKindTransient) {
      // Each run starts from its own operating point: 10 V divided by 1K and RV.
      const std::vector<double> v = PerRun("2");
      EXPECT_NEAR(v[0], 5.0, 1e-6);
      EXPECT_NEAR(v[1], 7.5, 1e-6);
    }
  }
}

TEST_F(SteppedAnalysisTest, ADiodesSeriesResistanceRebuildsWhenItLeavesZeroItsSaturationCurrentDoesNot) {
  const std::string text = "diode\nI1 0 1 DC 1M\nD1 1 0 DX\n.MODEL DX D(IS=1E-14)\n.DC I1 LIST 1M\n.PRINT DC V(1)\n.END\n";
  double rs_after = -1.0;
  // The entry names the model by type and name, "D DX", while the second half reaches the same
  // model through the part D1.
  ASSERT_EQ(Run(text, [](AnalysisKindSetup& s) { Entry(s, 0, "D DX", "RS", kStepLinear | kStepModel, "0", "10", "10"); },
                [&] { rs_after = ModelParameter(kModelDiode, "RS"); }),
            kOk)
      << testing::PrintToString(MessageTexts());
  std::vector<double> v = PerRun("1");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[1] - v[0], 10.0 * 1e-3, 1e-6) << "10 ohms carry the 1 mA";
  // Only asks for some rebuild, without fixing how many the change of RS from 0 to 10 takes.
  EXPECT_GT(rebuilds, 0);
  // The model line sets no RS, so the value to return to is 0.
  EXPECT_EQ(rs_after, 0.0);

  double is_after = -1.0;
  ASSERT_EQ(Run(text, [](AnalysisKindSetup& s) { Entry(s, 0, "D1", "IS", kStepList | kStepComponent, "", "", "1E-14,1E-13"); },
                [&] { is_after = ModelParameter(kModelDiode, "IS"); }),
            kOk);
  v = PerRun("1");
  ASSERT_EQ(v.size(), 2u);
  // At a fixed current the forward voltage falls by the thermal voltage times ln 10 when IS grows
  // tenfold, about 59.6 mV at 27 degrees.
  EXPECT_NEAR(v[0] - v[1], ThermalVoltage(27.0) * std::log(10.0), 1e-5);
  EXPECT_EQ(rebuilds, 0);
  EXPECT_EQ(is_after, 1e-14);
}

TEST_F(SteppedAnalysisTest, ATemperatureListMovesADiodesForwardVoltage) {
  const std::string text = "diode\nI1 0 1 DC 1M\nD1 1 0 DX\n.MODEL DX D(IS=1E-14)\n.DC I1 LIST 1M\n.PRINT DC V(1)\n.END\n";
  ASSERT_EQ(Run(text,
                [](AnalysisKindSetup& s) {
                  s.temperatureType = kTemperatureList;
                  // The limit field is a text; read as a list, "27,77" gives one run for each
                  // temperature.
                  s.limits[kDcTemperature] = "27,77";
                }),
            kOk)
      << testing::PrintToString(MessageTexts());
  const std::vector<double> v = PerRun("1");
  ASSERT_EQ(v.size(), 2u);
  // The diode equation with IS at each temperature (EG 1.11, XTI 3, N 1).
  auto forward = [](double celsius) {
    const double t = celsius + 273.15;
    const double tnom = 27.0 + 273.15;
    const double vt = ThermalVoltage(celsius);
    // At 27 degrees the ratio t / tnom is 1, so this is exactly 1e-14 and the voltage about 0.655
    // V. At 77 degrees IS grows to about 7.3e-12.
    const double is = 1e-14 * std::pow(t / tnom, 3.0) * std::exp((t / tnom - 1.0) * 1.11 / vt);
    return vt * std::log(1e-3 / is + 1.0);
  };
  EXPECT_EQ(results.Runs()[1].temperature, 77.0);
  EXPECT_NEAR(v[0], forward(27.0), 1e-4);
  EXPECT_NEAR(v[1] - v[0], forward(77.0) - forward(27.0), 1e-3);
  // The growth of IS outweighs that of the thermal voltage, so the voltage drops, to about 0.565 V
  // at 77 degrees.
  EXPECT_LT(v[1], v[0]);
}

TEST_F(SteppedAnalysisTest, SteppedValuesComeBackAfterEscAndAfterAnError) {
  // Esc during the first run.
  double r2 = 0.0;
  escape_in_run = true;
  EXPECT_EQ(Run(kDivider, [](AnalysisKindSetup& s) { Entry(s, 0, "R2", "", kStepList | kStepComponent, "", "", "5K,7K"); },
                [&] { r2 = *Instance("R2")->valueReference; }),
            kErrorStoppedByUser);
  // The interrupted run is still recorded, but the one with 7K never starts.
  EXPECT_EQ(results.Runs().size(), 1u);
  EXPECT_EQ(r2, 1e3);
  // Must be cleared, or the MOSFET run below would be stopped by Esc too.
  escape_in_run = false;

  // A LEVEL no MOSFET runs on is refused with its message when the second run would take it: it
  // is written into no model, and the circuit stays as it was built.
  const std::string text = "mos\nV1 1 0 DC 5\nV2 3 0 DC 5\nR1 3 2 1K\nM1 2 1 0 0 MN\n.MODEL MN NMOS(LEVEL=1 VTO=1)\n"
                           ".DC V1 LIST 5\n.PRINT DC V(2)\n.END\n";
  double level = 0.0;
  int mosfets = 0;
  // The list starts with the valid LEVEL 1, so the refusal of 7 comes in the middle of the series
  // and has to undo a stepping that has already begun.
  EXPECT_EQ(Run(text, [](AnalysisKindSetup& s) { Entry(s, 0, "NMOS MN", "LEVEL", kStepList | kStepModel, "", "", "1,7"); },
                [&] {
                  level = ModelParameter(kModelNmos, "LEVEL");
                  mosfets = driver_->Context().deviceLists[kMosfetList].items.count;
                }),
            kErrorReported);
  // The run with LEVEL 1 finished before the refusal and stays in the record.
  EXPECT_EQ(results.Runs().size(), 1u);
  EXPECT_EQ(level, 1.0);
  EXPECT_EQ(mosfets, 1);
  ASSERT_FALSE(sink_.Messages().empty());
  // Looks at the first message, so the specific one about the model must come before any others.
  EXPECT_EQ(sink_.Messages().front().message_id, 14076);
  EXPECT_NE(sink_.Messages().front().text.find("MN"), std::string::npos) << sink_.Messages().front().text;
}

}  // namespace
namespace {

// The operating point of a later run integrates nothing: the capacitor is open at DC although
// the first run's last time step left its integration coefficients behind.
TEST_F(SteppedAnalysisTest, EveryTransientRunStartsFromItsOwnOperatingPoint) {
  const std::string text = "param\nV1 1 0 DC 10\nR1 1 2 1K\nR2 2 0 1K\nC1 2 0 1N\n.TRAN 1U 10U\n.PRINT TRAN V(2)\n.END\n";
  ASSERT_EQ(Run(text, [](AnalysisKindSetup& s) { Entry(s, 0, "R2", "", kStepList | kStepComponent, "", "", "1K,3K"); }, {},
                kKindTransient),
            kOk);
  const std::vector<double> v = PerRun("2");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 5.0, 1e-6);
  // With R2 at 3K the open capacitor leaves 10 * 3 / 4 = 7.5 V; any current it still carried would
  // shift this value.
  EXPECT_NEAR(v[1], 7.5, 1e-6);
  // Without a rebuild the same capacitor serves both runs, which is what makes its leftover state
  // matter here, unlike in the test that steps RV.
  EXPECT_EQ(rebuilds, 0);
}

}  // namespace

namespace {

// Monte Carlo goes through the same run series: one run per Number of Runs, each with its own
// value of the LOT-toleranced resistor model, the same values again from the same seed, and the
// model's nominal value back afterwards.
TEST_F(SteppedAnalysisTest, MonteCarloRunsRepeatFromTheSameSeedAndEndAtTheNominalValue) {
  // R is a multiplier on the 1K of R1, so the nominal drop is 1 mA * 1K * 1 = 1 V and the 10% lot
  // tolerance allows 0.9 to 1.1 V.
  const std::string text =
      "mc\nI1 0 1 DC 1M\nR1 1 0 RM 1K\n.MODEL RM RES (R=1 LOT=10%)\n.DC I1 LIST 1M\n.PRINT DC V(1)\n.END\n";
  const auto monte_carlo = [](AnalysisKindSetup& s) {
    s.monteCarlo.options = kMonteCarloOn | kMonteCarloUniform;
    s.monteCarlo.runs = "4";
  };
  std::vector<std::vector<double>> series;
  double r_after = -1.0;
  for (int repeat = 0; repeat < 2; ++repeat) {
    // Seeded before each series, not once before the loop; otherwise the second series would carry
    // on with the random sequence of the first.
    SeedRandom(12345);
    ASSERT_EQ(Run(text, monte_carlo, [&] { r_after = ModelParameter(kModelResistor, "R"); }), kOk)
        << testing::PrintToString(MessageTexts());
    series.push_back(PerRun("1"));
    EXPECT_EQ(r_after, 1.0);
  }
  ASSERT_EQ(series[0].size(), 4u);
  // Compared exactly and not within a tolerance: equal seeds must give identical values.
  EXPECT_EQ(series[0], series[1]);
  // The extra 1e-12 leaves room for rounding when a value falls on the edge of the tolerance.
  for (const double v : series[0]) EXPECT_NEAR(v, 1.0, 0.1 + 1e-12) << "1 mA through 1K within 10 %";
  // Catches a series that draws one value and uses it for all runs, which would pass the checks
  // above.
  EXPECT_NE(series[0][0], series[0][1]);
}

}  // namespace
