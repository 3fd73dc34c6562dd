// Digital initial states (.IC D(node)=state), the parts whose outputs hold and the delays of
// gates that drive D/A interfaces, run as the batch runs them: the numeric output's digital
// columns, one row per nanosecond, against the states worked out by hand (every event lies
// half-way between two rows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/preferences.h"
#include "platform/system/locations.h"
#include "tests/app/digital_batch_fixture.h"

namespace {

// The interface subcircuits come from the program's default library.
class DigitalRunPartsTest : public DigitalBatchTest {
 protected:
  void SetUp() override {
    DigitalBatchTest::SetUp();
    SetProgramDataDirectory(QNTR_DATA_DIR);
  }
  void TearDown() override {
    SetProgramDataDirectory("");
    DigitalBatchTest::TearDown();
  }
};

// A D flip-flop whose D is its own Q inverted (1 ns later) toggles at the clock edge at 10.5 ns,
// its outputs 3 ns later. Its start comes from .IC: Q and QB take their states at time 0 and D
// follows Q at once; without the statement all three stay unknown (DIGINITSTATE=2 starts the
// flip-flop at X).
TEST_F(DigitalRunPartsTest, AFlipFlopStartsFromItsInitialStates) {
  struct Case {
    const char* statement;
    std::vector<DigitalColumn> columns;
  } cases[] = {
      {".IC D(Q)=1 D(QB)=0\n",
       {{"D(CLK)", '0', {{10.5, '1'}}},
        {"D(D)", '0', {{14.5, '1'}}},
        {"D(Q)", '1', {{13.5, '0'}}},
        {"D(QB)", '0', {{13.5, '1'}}}}},
      {".IC D(Q)=0 D(QB)=1\n",
       {{"D(CLK)", '0', {{10.5, '1'}}},
        {"D(D)", '1', {{14.5, '0'}}},
        {"D(Q)", '0', {{13.5, '1'}}},
        {"D(QB)", '1', {{13.5, '0'}}}}},
      {"", {{"D(CLK)", '0', {{10.5, '1'}}}, {"D(D)", 'X', {}}, {"D(Q)", 'X', {}}, {"D(QB)", 'X', {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    ExpectColumns(RunTable(std::string("Toggle\nUCLK STIM(1,1) $G_DPWR $G_DGND CLK IO\n+ 0NS 0 10.5NS 1\n"
                                       "UFF DFF(1) $G_DPWR $G_DGND $D_HI $D_HI CLK D Q QB FF3NS IO\n"
                                       "UINV INV $G_DPWR $G_DGND Q D G1NS IO\n.OPTIONS DIGINITSTATE=2\n") +
                               c.statement +
                               ".MODEL FF3NS UEFF (TPCLKQLHTY=3NS TPCLKQHLTY=3NS)\n"
                               ".MODEL G1NS UGATE (TPLHTY=1NS TPHLTY=1NS)\n.MODEL IO UIO ()\n"
                               ".TRAN 1NS 20NS\n.PRINT TRAN D(CLK) D(D) D(Q) D(QB)\n.END\n",
                           "D(CLK)"),
                  c.columns, 20);
  }
}

// The Inertial Cancellation preference (bit 0x4000 of the option word, on by default): a pulse
// of 2 ns does not pass a buffer of 5 ns delay; with the preference off it passes.
TEST_F(DigitalRunPartsTest, AShortPulseIsCancelledByAGatesDelayUnlessThePreferenceIsOff) {
  const std::string circuit =
      "Pulse\nUS STIM(1,1) $G_DPWR $G_DGND S IO\n+ 0NS 0 10.5NS 1 12.5NS 0\n"
      "U1 BUF $G_DPWR $G_DGND S Y G5NS IO\n.MODEL G5NS UGATE (TPLHTY=5NS TPHLTY=5NS)\n.MODEL IO UIO ()\n"
      ".TRAN 1NS 30NS\n.PRINT TRAN D(S) D(Y)\n.END\n";
  const int kept = OperationalOptions();
  ASSERT_NE(kDefaultOperationalOptions & kOptionDigitalEngineFlag, 0);
  SetOperationalOptions(kDefaultOperationalOptions);
  ExpectColumns(RunTable(circuit, "D(S)"), {{"D(S)", '0', {{10.5, '1'}, {12.5, '0'}}}, {"D(Y)", '0', {}}}, 30);
  // Off: the pulse passes the buffer whole, each edge 5 ns after the input's (the output once
  // stayed high, its fall timed from the level it had before the queued rise).
  SetOperationalOptions(kDefaultOperationalOptions & ~kOptionDigitalEngineFlag);
  const std::vector<std::vector<std::string>> rows = RunTable(circuit, "D(S)");
  SetOperationalOptions(kept);
  ASSERT_EQ(rows.size(), 31u) << Messages();
  for (const auto& [ns, state] : {std::pair{15, '0'}, std::pair{16, '1'}, std::pair{17, '1'}, std::pair{18, '0'}, std::pair{30, '0'}}) {
    ASSERT_GE(rows[static_cast<size_t>(ns)].size(), 3u);
    EXPECT_EQ(rows[static_cast<size_t>(ns)][2][0], state) << ns;
  }
}

// A node no part drives keeps its initial state for the whole run: the AND gate reading it
// follows its other input. The operating point holds that input, which a stimulus drives, at its
// initial state too (the stimulus's 0 at time 0 does not show) until the stimulus changes
// again: its 1 at 10.5 ns is no change for it, its 0 at 15.5 ns is.
TEST_F(DigitalRunPartsTest, AnInitialStateHoldsAnUndrivenNodeAndADrivenOneUntilItsNextChange) {
  ExpectColumns(RunTable("Held\nUS STIM(1,1) $G_DPWR $G_DGND S IO\n+ 0NS 0 10.5NS 1 15.5NS 0\n"
                         "U1 AND(2) $G_DPWR $G_DGND A S Y G1NS IO\n.IC D(A)=1 D(S)=1\n"
                         ".MODEL G1NS UGATE (TPLHTY=1NS TPHLTY=1NS)\n.MODEL IO UIO ()\n"
                         ".TRAN 1NS 20NS\n.PRINT TRAN D(S) D(Y)\n.END\n",
                         "D(S)"),
                {{"D(S)", '1', {{15.5, '0'}}}, {"D(Y)", '1', {{16.5, '0'}}}}, 20);
}

// A transfer gate (NBTG, PBTG) has no behaviour in its timing model: its second channel node is
// driven unknown from the start and stays so whatever its gate and first channel node do, and
// the buffer behind it reads X.
TEST_F(DigitalRunPartsTest, ATransferGateHoldsItsChannelUnknown) {
  for (const char* kind : {"NBTG", "PBTG"}) {
    SCOPED_TRACE(kind);
    ExpectColumns(RunTable(std::string("Transfer gate\nUG STIM(1,1) $G_DPWR $G_DGND G IO\n+ 0NS 0 10.5NS 1\n"
                                       "UA STIM(1,1) $G_DPWR $G_DGND A IO\n+ 0NS 1 5.5NS 0 15.5NS 1\nUTG ") +
                               kind +
                               " $G_DPWR $G_DGND G A B BTG IO\nUB BUF $G_DPWR $G_DGND B Y G1NS IO\n"
                               ".MODEL BTG UBGT ()\n.MODEL G1NS UGATE (TPLHTY=1NS TPHLTY=1NS)\n.MODEL IO UIO ()\n"
                               ".TRAN 1NS 20NS\n.PRINT TRAN D(G) D(A) D(B) D(Y)\n.END\n",
                           "D(G)"),
                  {{"D(G)", '0', {{10.5, '1'}}},
                   {"D(A)", '1', {{5.5, '0'}, {15.5, '1'}}},
                   {"D(B)", 'X', {}},
                   {"D(Y)", 'X', {}}},
                  20);
    EXPECT_TRUE(sink_.Messages().empty()) << Messages();
  }
}

// An inverter (5 ns each way) whose output drives a resistor through a D/A interface: the
// interface switches the analog node in the switching times its I/O model gives for the
// inverter's level (TSWHLn 1 ns, TSWLHn 2 ns), which come off the inverter's delays. Level 1
// takes them from every delay column, levels 2 to 4 from the minimum one only. The input rises
// at 10.5 ns (the output falls) and falls at 30.5 ns.
TEST_F(DigitalRunPartsTest, AGateDrivingAnInterfaceLeavesItsSwitchingTimeToTheInterface) {
  struct Case {
    const char* name;
    const char* load;     // what the output drives besides the digital column
    const char* options;  // the level and the delay column
    double fall, rise;
  } cases[] = {
      {"level 1", "RL Y 0 1K\n", " IO_LEVEL=1", 14.5, 33.5},
      {"level 2 (DIGIOLVL's default), typical delays", "RL Y 0 1K\n", "", 15.5, 35.5},
      {"level 2, minimum delays", "RL Y 0 1K\n.OPTIONS DIGMNTYMX=1\n", " IO_LEVEL=2", 13.5, 32.5},
      {"no interface", "", " IO_LEVEL=1", 15.5, 35.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With an analog load the digital side of the split node is Y$DTOA.
    const std::string column = *c.load != '\0' ? "D(Y$DTOA)" : "D(Y)";
    ExpectColumns(RunTable(std::string("Inverter into a load\nUA STIM(1,1) $G_DPWR $G_DGND A IO\n+ 0NS 0 10.5NS 1 30.5NS 0\n"
                                       "U1 INV $G_DPWR $G_DGND A Y G5NS IO") +
                               c.options + "\n" + c.load +
                               ".MODEL G5NS UGATE (TPLHMN=4NS TPLHTY=5NS TPLHMX=6NS TPHLMN=4NS TPHLTY=5NS TPHLMX=6NS)\n"
                               ".MODEL IO UIO (TSWLH1=2NS TSWHL1=1NS TSWLH2=2NS TSWHL2=1NS)\n"
                               ".TRAN 1NS 40NS\n.PRINT TRAN D(A) " +
                               column + "\n.END\n",
                           "D(A)"),
                  {{"D(A)", '0', {{10.5, '1'}, {30.5, '0'}}}, {column, '1', {{c.fall, '0'}, {c.rise, '1'}}}},
                  40);
    EXPECT_TRUE(sink_.Messages().empty()) << Messages();
  }
}

}  // namespace

namespace {

// A digital trace stores a point only where its state changes: one that never changes, printed
// first, still gives the whole table, its analog column beside it.
TEST_F(DigitalRunPartsTest, ADigitalFirstColumnOfFewPointsStillGivesTheTable) {
  const auto rows = RunTable("Few\nUS STIM(1,1) $G_DPWR $G_DGND S IO\n+ 0NS 1\nV1 A 0 2\nR1 A 0 1K\n"
                             ".MODEL IO UIO ()\n.TRAN 1NS 20NS\n.PRINT TRAN D(S) V(A)\n.END\n",
                             "D(S)");
  ASSERT_EQ(rows.size(), 21u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[1], "1");
    EXPECT_NEAR(std::stod(row[2]), 2.0, 1e-9);
  }
}

// A run without operating point (UIC) stores no point at time 0: the table's first row shows the
// trace's first state, not the state it ends in.
TEST_F(DigitalRunPartsTest, AUicRunsFirstRowShowsTheStartStates) {
  ExpectColumns(RunTable("UIC\nUS STIM(1,1) $G_DPWR $G_DGND S IO\n+ 0NS 0 10.5NS 1\nV1 A 0 1\nR1 A 0 1K\n"
                         ".MODEL IO UIO ()\n.TRAN 1NS 20NS UIC\n.PRINT TRAN D(S)\n.END\n",
                         "D(S)"),
                {{"D(S)", '0', {{10.5, '1'}}}}, 20);
}

}  // namespace
