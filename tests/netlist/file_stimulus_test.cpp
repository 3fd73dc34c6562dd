// An FSTIM part drives its pins from its stimulus file: the pins take their signals from SIGNAMES
// or their nodes' names, and a file that cannot be read or is malformed stops the build naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/locations.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

class FileStimulusTest : public TextCircuitTest {
 protected:
  // The D/A interfaces the build inserts (and their supply) come from the default library.
  void SetUp() override {
    TextCircuitTest::SetUp();
    SetProgramDataDirectory(QNTR_DATA_DIR);
  }
  void TearDown() override {
    SetProgramDataDirectory("");
    TextCircuitTest::TearDown();
  }
  TemporaryFolder folder_;
};

// Y is the stimulus's pin named A0 by SIGNAMES; B keeps its node's name. Y drives a resistor
// through a D/A interface, so its level shows as a voltage: 1 (4.76 V into 1 kohm) until the
// value A1 at 30 ns sets A0 to 0.
TEST_F(FileStimulusTest, ThePinsFollowTheirSignalsOfTheFile) {
  const std::string file = folder_.Write("s1.stm", "HEX(A3 A2 A1 A0) B\n\n0 F1\n+10NS 50\n30NS A1\n");
  ASSERT_EQ(BuildText("File stimulus\nU1 FSTIM(2) $G_DPWR $G_DGND Y B IO FILE=" + file +
                      " SIGNAMES=A0\nR1 Y 0 1K\n.MODEL IO UIO ()\n"),
            0)
      << LastMessageText();
  ASSERT_EQ(RunTransient("40N", "2N"), 0) << LastMessageText();
  const double high = 5.0 * 1e3 / (50.0 + 1e3);  // 50 ohm to 5 V (and 1 Mohm to 0 V) into 1 kohm
  for (const auto& [t, v] : NodeWaveform("Y")) {
    SCOPED_TRACE(t);
    if (t < 30e-9) {
      EXPECT_NEAR(v, high, 2e-3);
    }
    if (t > 31.5e-9) {
      EXPECT_NEAR(v, 0.0, 1e-3);
    }
  }
}

TEST_F(FileStimulusTest, AFileMissingOrMalformedStopsTheBuild) {
  struct Case {
    const char* file;
    const char* text;
    int id;
  } cases[] = {
      {"missing.stm", nullptr, 15022},
      {"short.stm", "A B\n\n0 1\n", 13254},
      {"unknown.stm", "P Q\n\n0 11\n", 13255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = c.text != nullptr ? folder_.Write(c.file, c.text) : folder_.Path(c.file);
    NewMessageIds();
    EXPECT_NE(BuildText("Bad file\nU1 FSTIM(2) $G_DPWR $G_DGND A B IO FILE=" + path + "\n.MODEL IO UIO ()\n"), 0);
    const std::vector<int> ids = NewMessageIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), c.id) << LastMessageText();
  }
}

}  // namespace
