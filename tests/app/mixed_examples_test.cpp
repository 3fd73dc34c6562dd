// The mixed analog/digital example circuits run as the batch runs them. Their numeric output
// (one row per nanosecond) shows each A/D interface changing state at the first row past its
// analog threshold, the crossing times worked out by hand from the circuits' sine and RC
// charge, and the counter's DAC settling at the levels of its binary-weighted resistors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_circuit_host.h"
#include "app/batch_run.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "core/scoped_override.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "platform/system/locations.h"
#include "tests/app/digital_batch_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

// One printed row: the time in us and the columns after it as texts.
struct MixedRow {
  double us = 0.0;
  std::vector<std::string> cells;
  double Value(size_t column) const { return std::strtod(cells[column].c_str(), nullptr); }
};

// A change of a digital column: the row where it shows and the row before it.
struct StateChange {
  size_t row;
  char state;
};

class MixedExamplesTest : public ::testing::Test {
 protected:
  // The interface subcircuits and models come from the program's default library.
  void SetUp() override {
    ResetProgramState();
    InitDeviceLists(ThreadRun().deviceLists);
    SetProgramDataDirectory(QNTR_DATA_DIR);
  }
  void TearDown() override {
    SetProgramDataDirectory("");
    ResetProgramState();
  }

  // Runs the text as a batch transient; its numeric output.
  std::string RunText(const std::string& text) {
    const std::string circuit = folder_.Write("circuit.ckt", text);
    HeadlessBatchHost host;
    EXPECT_TRUE(host.OpenCircuit(circuit));
    BatchAnalysisFigures figures;
    host.RunAnalysis(kKindTransient, kBatchModeNoSwitch, figures);
    return folder_.Read("circuit.TNO");
  }

  std::vector<MixedRow> RunExample(const std::string& name, const std::string& first_column) {
    std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/examples/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<MixedRow> rows;
    for (std::vector<std::string>& cells : NumericTableCells(RunText(text.str()), first_column)) {
      MixedRow row;
      char* end = nullptr;
      row.us = std::strtod(cells[0].c_str(), &end);
      if (end == cells[0].c_str()) break;
      row.cells.assign(cells.begin() + 1, cells.end());
      rows.push_back(row);
    }
    return rows;
  }

  // The rows where a digital column changes state.
  static std::vector<StateChange> Changes(const std::vector<MixedRow>& rows, size_t column) {
    std::vector<StateChange> changes;
    for (size_t r = 1; r < rows.size(); ++r) {
      const char before = rows[r - 1].cells[column][0];
      const char now = rows[r].cells[column][0];
      if (now != before) changes.push_back({r, now});
    }
    return changes;
  }

  // Each change of the digital column shows at the first row whose analog value lies past the
  // threshold it crossed (rising to `up_state` past `up`, falling to the other past `down`). The
  // values are printed with three decimals: half a millivolt is the reading's resolution.
  static void ExpectChangesAtThresholds(const std::vector<MixedRow>& rows, size_t analog, size_t digital,
                                        char up_state, double up, double down) {
    constexpr double kPrinted = 5e-4;
    for (const StateChange& c : Changes(rows, digital)) {
      SCOPED_TRACE(testing::Message() << "change to " << c.state << " at " << rows[c.row].us << " us");
      const double before = rows[c.row - 1].Value(analog);
      const double after = rows[c.row].Value(analog);
      if (c.state == up_state) {
        EXPECT_LT(before, up + kPrinted);
        EXPECT_GE(after, up - kPrinted);
      } else {
        EXPECT_GT(before, down - kPrinted);
        EXPECT_LE(after, down + kPrinted);
      }
    }
  }

  std::string Messages() const {
    std::string text;
    for (const RecordedMessage& m : sink_.Messages()) text += m.text + "\n";
    return text;
  }

  TemporaryFolder folder_;
  RecordingMessageSink sink_;
  ScopedOverride<MessageSink*> route_{ProgramMessageRoutes().sink, static_cast<MessageSink*>(&sink_)};
};

// Columns of the oscillator: V(CT) D(PREB) D(CLRB) D(Q).
TEST_F(MixedExamplesTest, TheRelaxationOscillatorSwitchesAtOneAndTwoThirdsOfTheSupply) {
  const std::vector<MixedRow> rows = RunExample("mixed_relaxation_oscillator.ckt", "V(CT)");
  ASSERT_EQ(rows.size(), 5001u) << Messages();
  ExpectChangesAtThresholds(rows, 0, 1, '1', 5.0 / 3.0, 5.0 / 3.0);
  // CLRB reads 0 above two thirds of the supply.
  ExpectChangesAtThresholds(rows, 0, 2, '0', 10.0 / 3.0, 10.0 / 3.0);
  // By hand: CT charges from 0 V toward 5 V with tau = 1.001 us, so it passes 1/3 of the supply
  // at tau ln 1.5 and 2/3 at tau ln 3. The flip-flop clears 10 ns later; CT goes on charging
  // for those 10 ns, then discharges from its peak down to 1/3 of the supply.
  const double tau = 1.001;
  const double first_third = tau * std::log(1.5);
  const double two_thirds = tau * std::log(3.0);
  const double peak = 5.0 - (5.0 - 10.0 / 3.0) * std::exp(-0.010 / tau);
  const double falls_to_third = two_thirds + 0.010 + tau * std::log(peak / (5.0 / 3.0));
  const std::vector<StateChange> preb = Changes(rows, 1);
  const std::vector<StateChange> clrb = Changes(rows, 2);
  const std::vector<StateChange> q = Changes(rows, 3);
  ASSERT_GE(preb.size(), 3u);
  ASSERT_GE(clrb.size(), 2u);
  ASSERT_GE(q.size(), 2u);
  // A change shows at the first whole nanosecond after it (and the ramp of the D/A interface
  // adds half of its 1 ns).
  EXPECT_NEAR(rows[preb[0].row].us, first_third, 0.0015);
  EXPECT_NEAR(rows[clrb[0].row].us, two_thirds, 0.0015);
  EXPECT_EQ(q[0].state, '0');
  EXPECT_NEAR(rows[q[0].row].us, two_thirds + 0.010, 0.0015);
  EXPECT_EQ(preb[1].state, '0');
  EXPECT_NEAR(rows[preb[1].row].us, falls_to_third, 0.002);
  // The period: two halves of tau ln 2 (from the thresholds' overshoot) plus the two delays.
  const double period = rows[clrb[2].row].us - rows[clrb[0].row].us;
  EXPECT_NEAR(period, 2 * tau * std::log(peak / (5.0 / 3.0)) + 0.020, 0.004);
}

// Columns of the counter: V(IN) V(SUM) V(OUT) D(IN$ATOD) V(Q0) V(Q3).
TEST_F(MixedExamplesTest, TheCounterCountsTheComparatorsEdgesAndItsDacStepsAThirdOfAVolt) {
  const std::vector<MixedRow> rows = RunExample("mixed_counter_dac.ckt", "V(IN)");
  ASSERT_EQ(rows.size(), 18001u) << Messages();
  ExpectChangesAtThresholds(rows, 0, 3, '1', 1.6, 1.2);
  // V(IN) = 2.5 + 2.5 sin(2 pi t / 1 us) falls below 1.2 V at (pi + asin 0.52) / 2 pi us and rises
  // past 1.6 V at (2 pi - asin 0.36) / 2 pi us.
  const double pi = std::acos(-1.0);
  const double falls = (pi + std::asin(0.52)) / (2 * pi);
  const double rises = (2 * pi - std::asin(0.36)) / (2 * pi);
  const std::vector<StateChange> clock = Changes(rows, 3);
  ASSERT_GE(clock.size(), 34u);
  EXPECT_NEAR(rows[clock[0].row].us, falls, 0.0015);
  EXPECT_NEAR(rows[clock[1].row].us, rises, 0.0015);
  for (size_t k = 1; k < clock.size(); k += 2) {
    EXPECT_NEAR(rows[clock[k].row].us, rises + (k - 1) / 2, 0.0015) << "rising edge " << (k + 1) / 2;
  }
  // Each bit's D/A interface: 50 ohm to its level's rail and 1 Mohm to the other, into the
  // bit's resistor to SUM. Just before each rising edge the DAC shows the count of the edges
  // before it (modulo 16), and the filter has settled on it.
  const double drive = 50.0 * 1e6 / (50.0 + 1e6);
  const double high = 5.0 * 1e6 / (50.0 + 1e6);
  const double low = 5.0 * 50.0 / (50.0 + 1e6);
  const double resistors[] = {80e3, 40e3, 20e3, 10e3};
  for (int count = 0; count < 17; ++count) {
    const int code = count % 16;
    double currents = 0.0, conductance = 0.0;
    for (int bit = 0; bit < 4; ++bit) {
      const double g = 1.0 / (drive + resistors[bit]);
      currents += ((code >> bit & 1) != 0 ? high : low) * g;
      conductance += g;
    }
    const double expected = currents / conductance;
    const auto row = static_cast<size_t>(std::lround((rises + count - 0.005) * 1000));
    SCOPED_TRACE(testing::Message() << "count " << count << " at " << rows[row].us << " us");
    // The columns are printed in volts with three decimals.
    EXPECT_NEAR(rows[row].Value(1), expected, 6e-4);
    EXPECT_NEAR(rows[row].Value(2), expected, 6e-4);
  }
}

// An A/D interface whose input leaves every state's range is reported once per excursion, as a
// digital warning of the numeric output: the sine rises above the 5 V of the top state once in
// each of its three periods.
TEST_F(MixedExamplesTest, AnInputOutsideEveryStateIsReportedOnceAsADigitalWarning) {
  const std::string output = RunText(
      "Hazard\nVIN IN 0 SIN(2.5 3.5 100MEG)\nO1 IN 0 NARROW DGTLNET=D IO\nU1 BUF $G_DPWR $G_DGND D Y NODELAY IO\n"
      ".MODEL NARROW DOUTPUT (S0NAME=0 S0VLO=-1 S0VHI=2 S1NAME=1 S1VLO=2 S1VHI=5)\n.MODEL NODELAY UGATE ()\n"
      ".MODEL IO UIO ()\n.TRAN 1NS 25NS\n.PRINT TRAN V(IN) D(D)\n.END\n");
  const std::string hazard = "Digital Warning\r\nInput voltage hazard on ATOD interface device O1.\r\n"
                             "Analog input node IN is at ";
  int count = 0;
  for (size_t at = output.find(hazard); at != std::string::npos; at = output.find(hazard, at + 1)) ++count;
  EXPECT_EQ(count, 3) << Messages() << output.substr(0, 3000);
}

}  // namespace
