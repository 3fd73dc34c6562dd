#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/random_generator.h"
#include "core/scoped_override.h"
#include "engine/analysis_limits.h"
#include "engine/simulation_options.h"
#include "models/model_type_table.h"
#include "netlist/defines.h"
#include "netlist/monte_carlo.h"
#include "netlist/run_temperatures.h"
#include "tests/netlist/model_statement_fixture.h"

namespace {

constexpr int kResistanceRow = 0;  // R of a RES model
constexpr int kDiodeRsRow = 11;    // RS of a D model

class MonteCarloApplyTest : public ModelStatementTest {
 protected:
  void SetUp() override {
    ModelStatementTest::SetUp();
    run_.options.SD = 2.58;
  }

  // Monte Carlo on for five runs with the distribution, at the first temperature.
  void Activate(uint32_t distribution) {
    options_.options = kMonteCarloOn | distribution;
    options_.runs = "5";
    ASSERT_EQ(CountAnalysisRuns(build_.monteCarlo, run_, options_, kKindTransient, false, false, 1, nullptr), kOk);
    ASSERT_EQ(InitMonteCarlo(build_.monteCarlo, options_, false, true, nullptr), kOk);
    ASSERT_TRUE(build_.monteCarlo.active);
  }

  // The model object a part of the statement gets (the statement parsed once, by its text).
  SimModel* Part(const std::string& statement) {
    for (size_t i = 0; i < defs_.modelStatements.size(); ++i) {
      if (texts_[i] == statement) return ModelFor(static_cast<int>(i));
    }
    EXPECT_EQ(Parse(statement), kOk) << statement;
    texts_.push_back(statement);
    return ModelFor(static_cast<int>(defs_.modelStatements.size()) - 1);
  }

  // One run as the run series makes it: the index raised, the nominal values back, the random
  // values applied.
  int Run(int kind = kKindTransient, const std::function<int()>& rebuild = {}) {
    ++build_.monteCarlo.runIndex;
    RestoreNominalModelValues(build_);
    return InitMonteCarloRandom(build_, run_, defs_, kind, rebuild);
  }

  // A seed whose first LOT number (LOT 0) is above one half, or not.
  static uint32_t SeedWithFirstLot(bool above_half) {
    for (uint32_t seed = 1;; ++seed) {
      SeedRandom(seed);
      if ((NextRandomUniform() > 0.5) == above_half) return seed;
    }
  }

  MonteCarloOptions options_;
  std::vector<std::string> texts_;
};

TEST_F(MonteCarloApplyTest, WorstCaseGivesExactlyNominalPlusOrMinusTolerance) {
  Activate(kMonteCarloWorstCase);
  SimModel* r = Part(".MODEL RM RES (R=2 LOT=10%)");
  SimModel* d = Part(".MODEL DM D (IS=1N LOT=0.5N N=1.5 LOT=0.1)");
  // The distance from nominal, as a share of the tolerance: exactly 1 either way.
  const auto share = [](double value, double nominal, double tolerance) { return (value - nominal) / tolerance; };
  SeedRandom(5);
  std::vector<double> seen;
  for (int run = 0; run < 12; ++run) {
    ASSERT_EQ(Run(), kOk);
    const double r_share = share(r->values[kResistanceRow], 2, 0.2);
    EXPECT_NEAR(std::fabs(r_share), 1, 1e-12);
    EXPECT_NEAR(std::fabs(share(d->values[1], 1e-9, 0.5e-9)), 1, 1e-12);
    EXPECT_NEAR(std::fabs(share(d->values[2], 1.5, 0.1)), 1, 1e-12);
    seen.push_back(std::round(r_share));
  }
  // Both ends come up.
  EXPECT_NE(std::count(seen.begin(), seen.end(), -1.0), 0);
  EXPECT_NE(std::count(seen.begin(), seen.end(), 1.0), 0);
  EXPECT_EQ(build_.monteCarlo.reprepared, false);
}

TEST_F(MonteCarloApplyTest, LotIndexesMoveModelsTogetherWhileDevVariesPerPart) {
  Activate(kMonteCarloUniform);
  const std::string with_dev = ".MODEL RA RES (R=1K LOT/3=10% DEV=1%)";
  SimModel* first = Part(with_dev);
  SimModel* second = Part(with_dev);  // a private copy: the model has a DEV tolerance
  SimModel* other = Part(".MODEL RB RES (R=2K LOT/3=10%)");
  SimModel* fresh = Part(".MODEL RC RES (R=3K LOT=10%)");
  ASSERT_NE(first, second);
  ASSERT_EQ(second->copiedFrom, first);

  SeedRandom(99);
  for (int run = 0; run < 20; ++run) {
    ASSERT_EQ(Run(), kOk);
    const double u = build_.monteCarlo.lot[3];
    const double lot_factor = 2 * u - 1;
    // The same LOT number moves both models by the same share of their tolerance.
    EXPECT_NEAR(other->values[kResistanceRow], 2000 + lot_factor * 200, 1e-9);
    const double ra_lot = 1000 + lot_factor * 100;
    for (const SimModel* part : {first, second}) {
      EXPECT_LE(std::fabs(part->values[kResistanceRow] - ra_lot), 10 + 1e-9);
    }
    EXPECT_NE(first->values[kResistanceRow], second->values[kResistanceRow]);
    EXPECT_LE(std::fabs(fresh->values[kResistanceRow] - 3000), 300);
  }
}

TEST_F(MonteCarloApplyTest, AFixedSeedRepeatsTheRunsExactly) {
  Activate(kMonteCarloGauss);
  const std::string statement = ".MODEL DG D (IS=10F LOT=20% RS=5 DEV/GAUSS=1 N=1.2 LOT/UNIFORM=0.1)";
  SimModel* a = Part(statement);
  SimModel* b = Part(statement);
  const auto series = [&] {
    SeedRandom(2024);
    build_.monteCarlo.runIndex = 0;
    std::vector<double> values;
    for (int run = 0; run < 6; ++run) {
      EXPECT_EQ(Run(), kOk);
      for (const SimModel* model : {a, b}) values.insert(values.end(), model->values.begin(), model->values.begin() + 12);
    }
    return values;
  };
  const std::vector<double> once = series();
  EXPECT_EQ(series(), once);
  SeedRandom(1);
  EXPECT_NE(series(), std::vector<double>());
}

TEST_F(MonteCarloApplyTest, NominalValuesComeBackAndAnEscapedRunIsNotCounted) {
  Activate(kMonteCarloUniform);
  SimModel* r = Part(".MODEL RM RES (R=50 LOT=20% DEV=5%)");
  SimModel* copy = Part(".MODEL RM RES (R=50 LOT=20% DEV=5%)");
  SeedRandom(3);
  ASSERT_EQ(Run(), kOk);
  ASSERT_EQ(Run(), kOk);
  ASSERT_NE(r->values[kResistanceRow], 50);
  FinishMonteCarloRun(build_, run_, false);
  EXPECT_EQ(build_.monteCarlo.runIndex, 2);
  EXPECT_EQ(r->values[kResistanceRow], 50);
  EXPECT_EQ(copy->values[kResistanceRow], 50);

  ASSERT_EQ(Run(), kOk);
  FinishMonteCarloRun(build_, run_, true);
  EXPECT_EQ(build_.monteCarlo.runIndex, 2);
  EXPECT_EQ(r->values[kResistanceRow], 50);
}

TEST_F(MonteCarloApplyTest, AValueTheModelRefusesKeepsTheValueBefore) {
  Activate(kMonteCarloWorstCase);
  // RS may not be negative: LOT 0 above one half gives 0 - 1, which is refused.
  SimModel* d = Part(".MODEL DR D (RS=0 LOT/0=1)");
  SeedRandom(SeedWithFirstLot(true));
  int rebuilds = 0;
  ASSERT_EQ(Run(kKindTransient, [&] { return ++rebuilds, kOk; }), kOk);
  EXPECT_EQ(d->values[kDiodeRsRow], 0);
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(MonteCarloApplyTest, AStructuralChangeRebuildsWithTheRunsValuesKept) {
  Activate(kMonteCarloWorstCase);
  // RS from 0 to 1 adds the diode's inner node: the netlist is built again.
  const std::string statement = ".MODEL DR D (IS=1N RS=0 LOT/0=1)";
  Part(statement);
  Part(".MODEL RM RES (R=1K LOT/0=10%)");
  // The rebuild as the build makes it: new objects from the statements, each brought to the
  // run's state.
  std::vector<SimModel*> rebuilt;
  const auto rebuild = [&] {
    FreeAllModelObjects(build_);
    rebuilt = {ModelFor(0), ModelFor(0), ModelFor(1)};
    return kOk;
  };
  SeedRandom(SeedWithFirstLot(false));
  ASSERT_EQ(Run(kKindTransient, rebuild), kOk);
  ASSERT_EQ(rebuilt.size(), 3u);
  EXPECT_TRUE(build_.monteCarlo.reprepared);
  EXPECT_EQ(rebuilt[0], rebuilt[1]);
  EXPECT_EQ(rebuilt[0]->values[kDiodeRsRow], 1);
  EXPECT_EQ(rebuilt[2]->values[kResistanceRow], 1100);
  // The object found again for the second part keeps its nominal values.
  EXPECT_EQ((*rebuilt[0]->nominalValues)[kDiodeRsRow], 0);
  // Outside a DC analysis the save area goes with the rebuild.
  FreeAllModelObjects(build_);
  EXPECT_EQ(ModelFor(0)->values[kDiodeRsRow], 0);

  // A DC analysis keeps the run's values for the rebuilds of its sweep, also without a rebuild.
  Part(".MODEL RN RES (R=10 LOT/0=10%)");
  SeedRandom(SeedWithFirstLot(true));
  ASSERT_EQ(Run(kKindDc, rebuild), kOk);
  FreeAllModelObjects(build_);
  ModelFor(0);
  SimModel* dc_model = ModelFor(2);
  EXPECT_EQ(dc_model->values[kResistanceRow], 9);
  FinishMonteCarloRun(build_, run_, false);
  FreeAllModelObjects(build_);
  EXPECT_EQ(ModelFor(2)->values[kResistanceRow], 10);
}

TEST_F(MonteCarloApplyTest, ATolerancedDefineGetsADrawnValueInTheRebuild) {
  Activate(kMonteCarloWorstCase);
  const std::string statement = ".DEFINE {LOT=10%} RV 1K";
  ASSERT_EQ(ParseDefineStatement(defs_, statement, kCircuitScope, 1, kOriginCircuitText, ".DEFINE"), kOk);
  // A value that is no number keeps its text.
  ASSERT_EQ(ParseDefineStatement(defs_, ".DEFINE {LOT=5} RX V(1)", kCircuitScope, 2, kOriginCircuitText, ".DEFINE"),
            kOk);
  ASSERT_EQ(PrepareDefinitions(defs_, kCircuitScope), kOk);

  std::string drawn;
  std::string rebuilt_value;
  std::string rebuilt_written;
  const auto rebuild = [&] {
    EXPECT_TRUE(FormatMonteCarloDefineValue(build_, kCircuitScope, "rv", drawn));
    std::string unused;
    EXPECT_FALSE(FormatMonteCarloDefineValue(build_, kCircuitScope, "RX", unused));
    EXPECT_FALSE(FormatMonteCarloDefineValue(build_, 2, "RV", unused));
    // The define table the rebuild makes the build's takes the drawn value; the text as
    // written stays.
    NetlistDefinitions fresh;
    fresh.scopes.assign(2, SubcircuitScope());
    GiveBuildDefinitions(build_, fresh);
    EXPECT_EQ(ParseDefineStatement(fresh, statement, kCircuitScope, 1, kOriginCircuitText, ".DEFINE"), kOk);
    GiveBuildDefinitions(build_, defs_);
    const DefineEntry* entry = fresh.defines.FindDefinition("RV", kCircuitScope);
    rebuilt_value = entry->value;
    rebuilt_written = entry->writtenValue;
    return kOk;
  };
  SeedRandom(SeedWithFirstLot(true));
  ASSERT_EQ(Run(kKindTransient, rebuild), kOk);
  EXPECT_EQ(drawn, "900");
  EXPECT_EQ(rebuilt_value, "900");
  EXPECT_EQ(rebuilt_written, "1K");
  std::string after;
  EXPECT_FALSE(FormatMonteCarloDefineValue(build_, kCircuitScope, "RV", after));

  // At the end the netlist is built once more from the defines as written.
  int final_builds = 0;
  FinishMonteCarloRun(build_, run_, false, [&] { return ++final_builds, kOk; });
  EXPECT_EQ(final_builds, 1);
  FinishMonteCarloRun(build_, run_, false, [&] { return ++final_builds, kOk; });
  EXPECT_EQ(final_builds, 1);
}

TEST_F(MonteCarloApplyTest, NothingIsDrawnBeforeTheFirstRunOrWhenInactive) {
  SimModel* r = Part(".MODEL RM RES (R=50 LOT=20%)");
  Activate(kMonteCarloUniform);
  EXPECT_EQ(InitMonteCarloRandom(build_, run_, defs_, kKindTransient, {}), kOk);  // run index 0
  EXPECT_EQ(r->values[kResistanceRow], 50);
  build_.monteCarlo.active = false;
  EXPECT_EQ(Run(), kOk);
  EXPECT_EQ(r->values[kResistanceRow], 50);
}

}  // namespace
