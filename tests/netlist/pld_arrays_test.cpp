// Programmable logic arrays in circuits: each output is a gate over the inputs its fuses connect,
// the fuses coming from the part's DATA text or from the JEDEC file its FILE names; a fuse text
// or file at fault stops the build naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/digital_run.h"
#include "platform/system/locations.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

class PldArraysTest : public TextCircuitTest {
 protected:
  // The level (0 low, 3 high, 4 unknown) of a digital node of the built circuit after its
  // operating point.
  int Level(const std::string& node) {
    const DigitalRun* digital = driver_->Context().digital.get();
    if (digital == nullptr) return -1;
    const uint16_t* state = digital->NodeState(NetOf(node));
    return state == nullptr ? -1 : (*state & 7);
  }

  // The array's outputs with the inputs A and B at the levels given ("01": A 0, B 1).
  std::vector<int> Outputs(const std::string& array, const std::string& ab, int outputs) {
    std::string text = "PLD\nUS STIM(2,11) $G_DPWR $G_DGND A B IO\n+ 0NS " + ab + "\n" + array +
                       "\n.MODEL PLDTIME UPLD ()\n.MODEL IO UIO ()\n";
    if (BuildText(text) != 0) {
      ADD_FAILURE() << LastMessageText();
      return {};
    }
    if (RunOperatingPoint() != 0) {
      ADD_FAILURE() << LastMessageText();
      return {};
    }
    std::vector<int> levels;
    for (int k = 1; k <= outputs; ++k) levels.push_back(Level("Y" + std::to_string(k)));
    return levels;
  }

  TemporaryFolder folder_;
};

// Every kind over the four input pairs 00, 01, 10, 11 (A first): the outputs as levels, 0 or 3.
TEST_F(PldArraysTest, EachOutputIsItsGateOverTheConnectedInputs) {
  struct Case {
    const char* array;
    int outputs;
    std::vector<std::vector<int>> table;  // per input pair, the outputs
  } cases[] = {
      // Output 1 reads A and B, output 2 only B.
      {"U1 PLAND(2,2) $G_DPWR $G_DGND A B Y1 Y2 PLDTIME IO DATA=B$1101$", 2, {{0, 0}, {0, 3}, {0, 0}, {3, 3}}},
      {"U1 PLOR(2,1) $G_DPWR $G_DGND A B Y1 PLDTIME IO DATA=X$C$", 1, {{0}, {3}, {3}, {3}}},
      {"U1 PLNAND(2,1) $G_DPWR $G_DGND A B Y1 PLDTIME IO DATA=B$11$", 1, {{3}, {3}, {3}, {0}}},
      {"U1 PLNOR(2,1) $G_DPWR $G_DGND A B Y1 PLDTIME IO DATA=B$11$", 1, {{3}, {0}, {0}, {0}}},
      {"U1 PLXOR(2,1) $G_DPWR $G_DGND A B Y1 PLDTIME IO DATA=B$11$", 1, {{0}, {3}, {3}, {0}}},
      {"U1 PLNXOR(2,1) $G_DPWR $G_DGND A B Y1 PLDTIME IO DATA=B$11$", 1, {{3}, {0}, {0}, {3}}},
      // An XOR whose fuses connect one input follows it; one with none stays 0.
      {"U1 PLXOR(2,2) $G_DPWR $G_DGND A B Y1 Y2 PLDTIME IO DATA=B$0100$", 2, {{0, 0}, {3, 0}, {0, 0}, {3, 0}}},
      // Complement kinds: a true and a complement fuse per input; A AND NOT B, and NOT A.
      {"U1 PLANDC(2,2) $G_DPWR $G_DGND A B Y1 Y2 PLDTIME IO DATA=B$10010100$", 2, {{0, 3}, {0, 3}, {3, 0}, {0, 0}}},
      {"U1 PLORC(2,1) $G_DPWR $G_DGND A B Y1 PLDTIME IO DATA=B$0110$", 1, {{3}, {3}, {0}, {3}}},
  };
  const char* pairs[] = {"00", "01", "10", "11"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.array);
    for (size_t row = 0; row < 4; ++row) {
      SCOPED_TRACE(pairs[row]);
      EXPECT_EQ(Outputs(c.array, pairs[row], c.outputs), c.table[row]);
    }
  }
}

// A JEDEC file: "0" is a connected fuse, F0 connects the ones no field sets. The UPLD model's
// OFFSET and OUTSCALE place the array in the file.
TEST_F(PldArraysTest, AJedecFileGivesTheFuses) {
  const std::string plain = folder_.Write("or.jed", "\x02OR of A and B*\r\nQF2*\r\nL0 00*\r\n\x03");
  EXPECT_EQ(Outputs("U1 PLOR(2,1) $G_DPWR $G_DGND A B Y1 PLDTIME IO FILE=" + plain, "01", 1), (std::vector<int>{3}));
  EXPECT_EQ(Outputs("U1 PLOR(2,1) $G_DPWR $G_DGND A B Y1 PLDTIME IO FILE=" + plain, "00", 1), (std::vector<int>{0}));
  // Fuses 0 to 3 are another array's; this one's outputs start at 4 and lie 4 apart: output 1
  // reads A, output 2 reads B.
  const std::string placed = folder_.Write("placed.jed", "spec*QF12*F1*L4 01*L8 10*");
  const std::string array = "U1 PLAND(2,2) $G_DPWR $G_DGND A B Y1 Y2 PLACED IO FILE=" + placed;
  ASSERT_EQ(BuildText("PLD\nUS STIM(2,11) $G_DPWR $G_DGND A B IO\n+ 0NS 10\n" + array +
                      "\n.MODEL PLACED UPLD (OFFSET=4 OUTSCALE=4)\n.MODEL IO UIO ()\n"),
            0)
      << LastMessageText();
  ASSERT_EQ(RunOperatingPoint(), 0) << LastMessageText();
  EXPECT_EQ(Level("Y1"), 3);
  EXPECT_EQ(Level("Y2"), 0);
}

TEST_F(PldArraysTest, AFuseTextOrFileAtFaultStopsTheBuild) {
  const std::string undefined = folder_.Write("undefined.jed", "spec*\nQF4*\nL0 00*\n");
  const std::string late_count = folder_.Write("late.jed", "spec*\nL0 00*\nQF4*\n");
  const std::string short_file = folder_.Write("short.jed", "spec*QF3*F0*L0 0*");
  struct Case {
    std::string attributes;
    int id;
  } cases[] = {
      {"DATA=Q$11$", 13234},
      {"DATA=B$1 2$", 13235},
      {"FILE=" + folder_.Path("missing.jed"), 15022},
      {"FILE=" + undefined, 13241},
      {"FILE=" + late_count, 13236},
      {"FILE=" + short_file, 13250},  // two inputs, two outputs: four fuses wanted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    NewMessageIds();
    EXPECT_NE(BuildText("PLD\nUS STIM(2,11) $G_DPWR $G_DGND A B IO\n+ 0NS 00\nU1 PLAND(2,2) $G_DPWR $G_DGND A B Y1 Y2 "
                        "PLDTIME IO " +
                        c.attributes + "\n.MODEL PLDTIME UPLD ()\n.MODEL IO UIO ()\n"),
              0);
    const std::vector<int> ids = NewMessageIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), c.id) << LastMessageText();
    EXPECT_NE(LastMessageText().find("U1"), std::string::npos) << LastMessageText();
  }
}

// The keywords after a DATA text are the line's too: MNTYMXDLY=1 gives the output the minimum
// rise delay (1 ns, not the typical 5 ns). The output drives a load through the D/A interface of
// the default library.
TEST_F(PldArraysTest, TheKeywordsAfterTheDataTextHold) {
  SetProgramDataDirectory(QNTR_DATA_DIR);
  ASSERT_EQ(BuildText("PLD\nUS STIM(2,11) $G_DPWR $G_DGND A B IO\n+ 0NS 00 10NS 10\n"
                      "U1 PLOR(2,1) $G_DPWR $G_DGND A B Y1 PLDTIME IO DATA=X$C$ MNTYMXDLY=1\nRL Y1 0 1K\n"
                      ".MODEL PLDTIME UPLD (TPLHMN=1NS TPLHTY=5NS)\n.MODEL IO UIO ()\n"),
            0)
      << LastMessageText();
  ASSERT_EQ(RunTransient("20N", "0.5N"), 0) << LastMessageText();
  const std::vector<std::pair<double, double>> y = NodeWaveform("Y1");
  EXPECT_LT(At(y, 10.5e-9), 0.1);
  EXPECT_GT(At(y, 13e-9), 4.5);
  SetProgramDataDirectory("");
}

}  // namespace
