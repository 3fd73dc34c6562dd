#include "engine/dc_sweep_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "engine/simulation_options.h"
#include "models/controlled_switch.h"
#include "models/model_temperature.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/spice_node_names.h"
#include "plots/analysis_run_inputs.h"
#include "plots/analysis_run_results.h"
#include "plots/analysis_setups_target.h"
#include "plots/default_plot_expressions.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/ngspice_reference.h"
#include "tests/support/temporary_folder.h"

namespace {

// Text circuits whose .DC statements set the sweep, run by the analysis run driver with the
// analysis data as the plot view.
class DcSweepRunTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    circuit_.kind = kCircuitText;
  }

  // Starts the DC analysis of the text, lets `adjust` change the limits its statements wrote,
  // runs it and ends it; the run's result (or the start's).
  int Run(const std::string& text, const std::function<void()>& adjust = {}) {
    data.Setups() = AnalysisSetups{};
    AnalysisSetupsTarget settings(data.Setups());
    CircuitBuild(circuit_).analysisSettings = &settings;
    results.ClearRecord();
    circuit_.textArea = text;
    AnalysisRunDriver driver(circuit_);
    // The text pass gives an empty temperature field the program's temperature, 27 degrees
    // once the program has started an analysis.
    driver.Context().expr.values.temp = 27.0;
    int result = driver.StartAnalysis(kKindDc);
    if (result == kOk) {
      nets.clear();
      data.nodeNames.clear();
      for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit_))) {
        if (entry.net <= 0) continue;
        data.nodeNames.emplace(entry.name, entry.net);
        nets[entry.name] = entry.net;
      }
      if (adjust) adjust();
      SetDefaultPlotExpressions(data.Setups().kinds[kKindDc], kKindDc, {}, false, false);
      result = driver.RunSetUpAnalysis(RunInputsOf(data.Setups(), kKindDc), results, loop);
    }
    driver.EndAnalysis(true);
    CircuitBuild(circuit_).analysisSettings = nullptr;
    return result;
  }

  LimitsFieldTexts& Limits() { return data.Setups().kinds[kKindDc].limits; }

  // The node's value at every point of a curve.
  std::vector<double> Curve(size_t run, const std::string& node) const {
    std::vector<double> values;
    const RecordedRun& r = results.Runs().at(run);
    const size_t index = static_cast<size_t>(nets.at(node) - 1);
    for (const std::vector<double>& point : r.values) values.push_back(point[index]);
    return values;
  }
  std::vector<double> X(size_t run) const { return results.Runs().at(run).x; }

  std::string LastMessage() const { return sink_.Messages().empty() ? std::string() : sink_.Messages().back().text; }

  // The build reads the run's options from the settings' texts.
  void TightTolerances() {
    SimulationOptionTexts[FindSimulationOption("RELTOL")] = "1e-9";
    SimulationOptionTexts[FindSimulationOption("VNTOL")] = "1e-12";
    SimulationOptionTexts[FindSimulationOption("ABSTOL")] = "1e-18";
  }

  AnalysisData data;
  AnalysisRunResults results{data};
  TransientLoop loop;
  std::map<std::string, int> nets;
};


TEST_F(DcSweepRunTest, ADiodesCurveFollowsTheDiodeEquation) {
  TightTolerances();
  ASSERT_EQ(Run(ExampleText("diode_curve.ckt")), kOk) << testing::PrintToString(MessageTexts());
  ASSERT_EQ(results.Runs().size(), 1u);
  const std::vector<double> x = X(0);
  const std::vector<double> v = Curve(0, "1");
  ASSERT_EQ(x.size(), 21u) << "five points a decade from 1 uA to 10 mA";
  const double vt = ThermalVoltage(27.0);
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(x[i], 1e-6 * std::pow(10.0, static_cast<double>(i) / 5.0), 1e-12 * x[i]) << i;
    EXPECT_NEAR(v[i], 1.5 * vt * std::log(x[i] / 1e-14 + 1.0), 1e-6) << "I = " << x[i];
  }
  // The plot view stores the swept current as X, labelled with the swept source.
  ASSERT_FALSE(data.Graphs().empty());
  EXPECT_EQ(data.Graphs()[0].xText, "I(I1)");
  const int32_t newest = data.Store().Graphs()[0].newestIndex;
  ASSERT_EQ(newest + 1, 21);
  for (int32_t i = 0; i <= newest; ++i) {
    EXPECT_EQ(data.StoredX(0, i), x[static_cast<size_t>(i)]);
    EXPECT_EQ(data.StoredY(0, i), v[static_cast<size_t>(i)]);
  }
}

TEST_F(DcSweepRunTest, TwoVariablesMakeOneCurveForEachValueOfTheSecond) {
  const std::string text =
      "two sources\nV1 1 0 DC 0\nR1 1 0 1K\nV2 2 0 DC 0\nR2 2 0 1K\n.DC V1 0 2 1 V2 LIST 5 7\n"
      ".PRINT DC V(1) V(2)\n.END\n";
  ASSERT_EQ(Run(text), kOk) << testing::PrintToString(MessageTexts());
  struct Point {
    size_t curve;
    double x, v1, v2;
  };
  const Point expected[] = {{0, 0, 0, 5}, {0, 1, 1, 5}, {0, 2, 2, 5}, {1, 0, 0, 7}, {1, 1, 1, 7}, {1, 2, 2, 7}};
  ASSERT_EQ(results.Runs().size(), 2u);
  std::vector<Point> got;
  for (size_t run = 0; run < results.Runs().size(); ++run) {
    const std::vector<double> v1 = Curve(run, "1");
    const std::vector<double> v2 = Curve(run, "2");
    for (size_t i = 0; i < v1.size(); ++i) got.push_back({run, X(run)[i], v1[i], v2[i]});
  }
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].curve, expected[i].curve) << i;
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].v1, expected[i].v1, 1e-9) << i;
    EXPECT_NEAR(got[i].v2, expected[i].v2, 1e-9) << i;
  }
  EXPECT_EQ(data.Store().RunCount(), 2) << "each curve is a run of the store";
}

TEST_F(DcSweepRunTest, RangesAndMethodsGiveTheirPointsOrAMessage) {
  struct Case {
    const char* statement;
    std::vector<double> x;   // the points; empty: the run is refused with the message
    const char* message;
  };
  const Case cases[] = {
      {".DC V1 0 10 1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
      {".DC V1 10 0 1", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, ""},
      {".DC V1 5 5 1", {5}, ""},
      {".DC V1 5 5 0", {5}, ""},
      {".DC V1 0 10 100", {0, 10}, ""},
      {".DC DEC V1 1 1000 1", {1, 10, 100, 1000}, ""},
      {".DC DEC V1 1000 1 1", {1000, 100, 10, 1}, ""},
      {".DC V1 LIST 3 1 2", {3, 1, 2}, ""},
      {".DC V1 1E20 2E20 1", {1e20}, ""},
      {".DC DEC V1 0 10 1", {}, "In log stepping, from or to can not be 0.0."},
      {".DC DEC V1 -1 10 1", {}, "In log stepping, from and to must have the same sign."},
      {".DC V9 0 1 1", {}, "Source not found."},
      {".DC R1 0 1 1", {}, "Source not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string text = "sweep\nV1 1 0 DC 0\nR1 1 0 1K\n" + std::string(c.statement) + "\n.PRINT DC V(1)\n.END\n";
    const size_t messages = sink_.Messages().size();
    const int result = Run(text);
    if (c.x.empty()) {
      EXPECT_EQ(result, kErrorReported);
      EXPECT_NE(LastMessage().find(c.message), std::string::npos) << LastMessage();
      continue;
    }
    ASSERT_EQ(result, kOk) << testing::PrintToString(MessageTexts());
    EXPECT_EQ(sink_.Messages().size(), messages);
    ASSERT_EQ(results.Runs().size(), 1u);
    const std::vector<double> x = X(0);
    ASSERT_EQ(x.size(), c.x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(x[i], c.x[i], 1e-9 * std::fabs(c.x[i])) << i;
      EXPECT_NEAR(Curve(0, "1")[i], c.x[i], 1e-6 * std::fabs(c.x[i]) + 1e-9) << i;
    }
  }
}

TEST_F(DcSweepRunTest, NameTextsTheCircuitCannotBindAreReportedAgainstTheirField) {
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c : {Case{"TEMP X", "Format error."}, Case{"V1(", "Missing ')'."},
                        Case{"D DX(FOO)", "Unknown model parameter."}, Case{"D NOSUCH(IS)", "Format error."},
                        Case{"PARAM NONE", "Format error."}}) {
    SCOPED_TRACE(c.name);
    const std::string text = "names\n.PARAM RV=1K\nV1 1 0 DC 1\nR1 1 2 {RV}\nD1 2 0 DX\n.MODEL DX D(IS=1E-14)\n"
                             ".DC V1 0 1 0.5\n.PRINT DC V(2)\n.END\n";
    EXPECT_EQ(Run(text, [&] { Limits()[kDcVariable1Name] = c.name; }), kErrorReported);
    EXPECT_NE(LastMessage().find(c.message), std::string::npos) << LastMessage();
    EXPECT_TRUE(results.Runs().empty());
  }
}

// A swept PARAM builds the circuit again at each value: the curve equals the runs that step the
// same define through the same values.
TEST_F(DcSweepRunTest, ASweptParamEqualsTheRunsSteppingIt) {
  TightTolerances();
  const std::string circuit = "param\n.PARAM RV=1K\nV1 1 0 DC 1\nR1 1 2 {RV}\nD1 2 0 DX\n.MODEL DX D(IS=1E-14)\n";
  ASSERT_EQ(Run(circuit + ".DC PARAM RV LIST 500 2K 8K\n.PRINT DC V(2)\n.END\n"), kOk)
      << testing::PrintToString(MessageTexts());
  ASSERT_EQ(results.Runs().size(), 1u);
  EXPECT_EQ(X(0), (std::vector<double>{500, 2000, 8000}));
  const std::vector<double> swept = Curve(0, "2");
  ASSERT_EQ(swept.size(), 3u);
  EXPECT_GT(swept[0], swept[1]) << "more resistance, less diode voltage";

  ASSERT_EQ(Run(circuit + ".DC V1 1 1 1\n.PRINT DC V(2)\n.END\n",
                [&] {
                  data.Setups().kinds[kKindDc].stepping.entries[0] =
                      StepEntryTexts{"RV", "", "", "", "500,2K,8K", kStepList | kStepSymbolic | kStepOn};
                }),
            kOk)
      << testing::PrintToString(MessageTexts());
  ASSERT_EQ(results.Runs().size(), 3u);
  for (size_t run = 0; run < 3; ++run) EXPECT_NEAR(Curve(run, "2")[0], swept[run], 1e-8) << run;

  // Afterwards the circuit is built with the define's own value again.
  ASSERT_EQ(Run(circuit + ".DC V1 1 1 1\n.PRINT DC V(2)\n.END\n"), kOk);
  EXPECT_GT(Curve(0, "2")[0], swept[1]);
  EXPECT_LT(Curve(0, "2")[0], swept[0]);
}

// The value of a pulse, sine or user-file source swept on a schematic: the source holds each
// value of the sweep in place of its waveform.
TEST_F(DcSweepRunTest, PulseSineAndUserSourceValuesCanBeSwept) {
  struct Case {
    int code;
    const char* value;
    const char* model;
    const char* models;
  };
  for (const Case& c : {Case{13, nullptr, "PX", ".MODEL PX PUL(VZERO=0.5 VONE=1 P1=0 P2=1U P3=2U P4=3U P5=10U)"},
                        Case{17, nullptr, "SX", ".MODEL SX SIN(F=1K A=1 DC=0.3 RS=1)"},
                        Case{16, "NOFILE.USR", nullptr, ""}}) {
    SCOPED_TRACE(c.code);
    ClearSchematic();
    circuit_.kind = kCircuitSchematic;
    Part(c.code, "V1", {1, 0}, c.value, c.model);
    R("R1", 1, 2, "1K");
    R("R2", 2, 0, "1K");
    NodeLabel(2, "N2");
    ASSERT_EQ(Run(c.models,
                  [&] {
                    data.Setups().dcSweepMethods = {kDcSweepLinear, kDcSweepNone};
                    Limits()[kDcVariable1Name] = "V1";
                    Limits()[kDcVariable1Range] = "3,0,1";
                    WaveformRow row;
                    row.xExpression = "DCINPUT1";
                    row.yExpression = "V(N2)";
                    row.xRange = row.yRange = "Auto";
                    row.plotGroup = '1';
                    data.Setups().kinds[kKindDc].rows = {row};
                    data.nodeNames.emplace("N2", Node(2));
                    nets["N2"] = Node(2);
                  }),
              kOk)
        << testing::PrintToString(MessageTexts());
    ASSERT_EQ(results.Runs().size(), 1u);
    EXPECT_EQ(X(0), (std::vector<double>{0, 1, 2, 3}));
    const std::vector<double> v = Curve(0, "N2");
    ASSERT_EQ(v.size(), 4u);
    // The sine source's 1 ohm of RS sits in series with the divider.
    const double share = c.code == 17 ? 1000.0 / 2001.0 : 0.5;
    for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], share * static_cast<double>(i), 1e-9) << i;
  }
}

TEST_F(DcSweepRunTest, ModelParametersAndTheTemperatureCanBeSwept) {
  TightTolerances();
  const std::string diode = "diode at 1 mA\nI1 0 1 DC 1M\nD1 1 0 DX\n.MODEL DX D(IS=1E-14)\n";
  ASSERT_EQ(Run(diode + ".DC D DX(IS) LIST 1E-14 1E-13\n.PRINT DC V(1)\n.END\n"), kOk)
      << testing::PrintToString(MessageTexts());
  const double vt = ThermalVoltage(27.0);
  const std::vector<double> by_is = Curve(0, "1");
  ASSERT_EQ(by_is.size(), 2u);
  EXPECT_NEAR(by_is[0], vt * std::log(1e-3 / 1e-14 + 1.0), 1e-6);
  EXPECT_NEAR(by_is[0] - by_is[1], vt * std::log(10.0), 1e-5) << "ten times IS: Vt ln 10 less";

  ASSERT_EQ(Run(diode + ".DC TEMP -25 125 50\n.PRINT DC V(1)\n.END\n"), kOk) << testing::PrintToString(MessageTexts());
  EXPECT_EQ(X(0), (std::vector<double>{-25, 25, 75, 125}));
  const std::vector<double> by_temp = Curve(0, "1");
  for (size_t i = 1; i < by_temp.size(); ++i) {
    const double slope = (by_temp[i] - by_temp[i - 1]) / 50.0;
    EXPECT_LT(slope, -1e-3) << "a silicon junction loses about 2 mV per kelvin";
    EXPECT_GT(slope, -3e-3);
  }
  // After the sweeps the models are as parsed: a plain sweep gives the nominal curve again.
  ASSERT_EQ(Run(diode + ".DC I1 1M 1M 1\n.PRINT DC V(1)\n.END\n"), kOk);
  EXPECT_NEAR(Curve(0, "1")[0], by_is[0], 1e-9);
}

// A MOSFET's load reads a few of its model's values from the device, where the temperature update
// keeps them: a swept model parameter still reaches every point's load. The drain, fed from 5 V
// through 1k, sits where the resistor's current is the saturated channel's (1 mA at LAMBDA = 0,
// times 1 + LAMBDA vds) plus the drain-source shunt's.
TEST_F(DcSweepRunTest, ASweptMosfetModelParameterReachesEveryPointsLoad) {
  TightTolerances();
  const std::string circuit = "nmos\nVDD 3 0 DC 5\nRD 3 1 1K\nVG 2 0 DC 3\nM1 1 2 0 0 NM W=10U L=1U\n"
                              ".MODEL NM NMOS (LEVEL=1 VTO=1 KP=50U)\n";
  struct Case {
    const char* parameter;
    const char* values;
  };
  for (const Case& c : {Case{"LAMBDA", "0 0.05 0.1"}, Case{"RDS", "1E4 1E5"}}) {
    SCOPED_TRACE(c.parameter);
    ASSERT_EQ(Run(circuit + ".DC NMOS NM(" + c.parameter + ") LIST " + c.values + "\n.PRINT DC V(1)\n.END\n"), kOk)
        << testing::PrintToString(MessageTexts());
    const std::vector<double> x = X(0);
    const std::vector<double> v = Curve(0, "1");
    ASSERT_EQ(x.size(), std::string(c.parameter) == "LAMBDA" ? 3u : 2u);
    for (size_t i = 0; i < x.size(); ++i) {
      const double lambda = std::string(c.parameter) == "LAMBDA" ? x[i] : 0.0;
      const double shunt = std::string(c.parameter) == "RDS" ? v[i] / x[i] : 0.0;
      const double channel = 0.5 * (50e-6 * 10.0) * 2.0 * 2.0 * (1.0 + lambda * v[i]);
      EXPECT_NEAR((5.0 - v[i]) / 1e3, channel + shunt, 1e-9) << c.parameter << " = " << x[i];
    }
    EXPECT_GT(std::fabs(v.front() - v.back()), 0.1) << "each value moves the drain";
  }
}

TEST_F(DcSweepRunTest, AnAutomaticSweepTakesSmallStepsWhereTheCurveMoves) {
  const std::string text = "diode and resistor\nV1 1 0 DC 0\nR1 1 2 100\nD1 2 0 DX\n.MODEL DX D(IS=1E-14)\n"
                           ".DC V1 0 2 0.1\n.PRINT DC V(2)\n.END\n";
  ASSERT_EQ(Run(text, [&] { data.Setups().dcSweepMethods[0] = kDcSweepAuto; }), kOk)
      << testing::PrintToString(MessageTexts());
  const std::vector<double> x = X(0);
  ASSERT_GT(x.size(), 10u);
  EXPECT_EQ(x.front(), 0.0);
  EXPECT_EQ(x.back(), 2.0);
  double smallest = 1.0;
  double largest = 0.0;
  for (size_t i = 1; i < x.size(); ++i) {
    ASSERT_GT(x[i], x[i - 1]) << i;
    smallest = std::min(smallest, x[i] - x[i - 1]);
    largest = std::max(largest, x[i] - x[i - 1]);
  }
  EXPECT_LE(largest, 0.1 + 1e-12) << "never beyond the nominal step";
  EXPECT_LT(smallest, 0.01) << "the sweep starts with a hundredth of it";
  EXPECT_GT(largest, 0.05) << "and grows where the curve is flat";
}

TEST_F(DcSweepRunTest, ASavedSweepIsReplayedCurveByCurveFromItsRunDataFile) {
  TemporaryFolder folder;
  data.circuitPath = folder.Path("two.ckt");
  data.schematic = false;
  const std::string text = "two sources\nV1 1 0 DC 0\nR1 1 0 1K\nV2 2 0 DC 0\nR2 2 0 1K\nD1 1 2 DX\n"
                           ".MODEL DX D(IS=1E-14)\n.DC V1 0 2 0.25 V2 LIST 0 1\n.PRINT DC V(1) V(2)\n.END\n";
  auto mode = [&](int run_data_mode) {
    return [&, run_data_mode] { data.Setups().kinds[kKindDc].options = static_cast<uint32_t>(run_data_mode) << 8; };
  };
  ASSERT_EQ(Run(text, mode(kRunDataSave)), kOk) << testing::PrintToString(MessageTexts());
  const std::vector<RecordedRun> saved = results.Runs();
  ASSERT_EQ(saved.size(), 2u);
  ASSERT_EQ(Run(text, mode(kRunDataRetrieve)), kOk) << testing::PrintToString(MessageTexts());
  ASSERT_EQ(results.Runs().size(), saved.size());
  for (size_t run = 0; run < saved.size(); ++run) {
    EXPECT_EQ(results.Runs()[run].x, saved[run].x) << run;
    ASSERT_EQ(results.Runs()[run].values.size(), saved[run].values.size());
    for (size_t i = 0; i < saved[run].values.size(); ++i) {
      EXPECT_EQ(results.Runs()[run].values[i], saved[run].values[i]) << run << " " << i;
    }
  }
  EXPECT_EQ(loop.totalIterations, 0) << "nothing was solved";
}

// The inverter of the examples against ngspice on the same text, whose .OPTIONS line asks both
// for tight tolerances (with ngspice's default RELTOL its curve moves by up to 3 mV in the
// steep middle, where the gain is about 30). ngspice prints seven digits: 5e-6 V at 5 V.
TEST_F(DcSweepRunTest, ACmosInvertersTransferCurveFollowsNgspice) {
  const std::string deck = ExampleText("cmos_inverter_dc.ckt");
  ASSERT_EQ(Run(deck), kOk) << testing::PrintToString(MessageTexts());
  const std::vector<double> x = X(0);
  const std::vector<double> out = Curve(0, "3");
  ASSERT_EQ(x.size(), 101u);
  EXPECT_NEAR(out.front(), 5.0, 1e-6);
  EXPECT_NEAR(out.back(), 0.0, 1e-6);
  const auto rows = NgspicePrintedRows(deck);
  if (rows.empty()) {
    if (NgspiceRequired()) FAIL() << "ngspice is needed for the comparison";
    GTEST_SKIP() << "ngspice not available";
  }
  ASSERT_EQ(rows.size(), x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(rows[i].first, x[i], 1e-9) << i;
    EXPECT_NEAR(out[i], rows[i].second, 1e-5) << "vin = " << x[i];
  }
}

// A chain of 160 CMOS inverters: the second Newton step of the first point, linearised where the
// stages amplify, grows by each stage's gain along the chain and overflows in the solve. That
// step only failed to settle: the sweep goes on to every point, each the input inverted 160
// times, as ngspice gives it.
TEST_F(DcSweepRunTest, AStepThatOverflowsAlongAnInverterChainDoesNotStopTheSweep) {
  constexpr int kStages = 160;
  std::string deck = "CMOS inverter chain\nVDD VDD 0 DC 5\nVIN N0 0 DC 0\n";
  for (int k = 1; k <= kStages; ++k) {
    const std::string in = "N" + std::to_string(k - 1);
    const std::string out = "N" + std::to_string(k);
    deck += "MP" + std::to_string(k) + " " + out + " " + in + " VDD VDD PM L=1U W=5U\n";
    deck += "MN" + std::to_string(k) + " " + out + " " + in + " 0 0 NM L=1U W=2U\n";
  }
  deck += ".MODEL NM NMOS (LEVEL=1 VTO=0.8 KP=100U GAMMA=0.4 PHI=0.65 LAMBDA=0.02 TOX=20N)\n"
          ".MODEL PM PMOS (LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.65 LAMBDA=0.03 TOX=20N)\n"
          ".DC VIN 0 5 0.4\n.PRINT DC V(N160)\n.END\n";
  ASSERT_EQ(Run(deck), kOk) << testing::PrintToString(MessageTexts());
  const std::vector<double> x = X(0);
  const std::vector<double> out = Curve(0, "N160");
  ASSERT_EQ(x.size(), 14u) << "no point left out";
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(out[i], x[i] < 2.5 ? 0.0 : 5.0, 1e-3) << "vin = " << x[i];
  }
  NGSPICE_ROWS(rows, deck);
  // ngspice ends its sweep at the last whole step (4.8 V); the sweep here ends at 5 V.
  ASSERT_EQ(rows.size(), x.size() - 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(x[i], rows[i].first, 1e-9) << i;
    EXPECT_NEAR(out[i], rows[i].second, 1e-3) << "vin = " << x[i];
  }
}

}  // namespace

namespace {

// A voltage switch swept through its transition region: at each point its resistance is the
// switch law at that point's control voltage, not at the previous point's.
TEST_F(DcSweepRunTest, ASwitchBetweenItsThresholdsFollowsEachPointsControl) {
  TightTolerances();
  const std::string text =
      "switch\nV1 1 0 DC 0\nS1 2 0 1 0 SV\nV2 3 0 DC 1\nR2 3 2 1K\n"
      ".MODEL SV VSWITCH (RON=1 ROFF=1MEG VON=1 VOFF=0)\n.DC V1 LIST 0.5 0.6 0.7\n.PRINT DC V(2)\n.END\n";
  ASSERT_EQ(Run(text), kOk) << testing::PrintToString(MessageTexts());
  ASSERT_EQ(results.Runs().size(), 1u);
  const std::vector<double> x = X(0);
  const std::vector<double> v = Curve(0, "2");
  ASSERT_EQ(x.size(), 3u);
  ControlledSwitch sw;
  sw.ron = 1.0;
  sw.roff = 1e6;
  sw.on = 1.0;
  sw.off = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    int word = 0;
    const double r = SwitchResistance(sw, x[i], word);
    EXPECT_EQ(word, kSwitchBetween);
    EXPECT_NEAR(v[i], r / (1000.0 + r), 1e-9) << "V1 = " << x[i];
  }
}

}  // namespace
