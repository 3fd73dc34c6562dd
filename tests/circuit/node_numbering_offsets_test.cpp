/*
 * Carries a moved node label through a file into a second circuit and checks that the next
 * numbering there applies the move. NodeOffsetsSection both writes and reads, depending on how the
 * file was opened. Reading must come before the numbering, which picks up the stored displacement
 * by page and position.
 */
#include "circuit/node_numbering_offsets.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/node_numbering.h"
#include "core/key_value_file.h"
#include "engine/run_status.h"
#include "tests/circuit/schematic_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

class NodeOffsetsTest : public SchematicFixture {
 protected:
  TemporaryFolder folder_;
};

// A moved label is saved with its page and position and, read back into a new schematic, moves
// the label the next numbering makes there.
TEST_F(NodeOffsetsTest, MovedLabelSurvivesSavingAndReopening) {
  Place(Resistor(), 0, 0, "R1", 1);
  ASSERT_EQ(UpdateNodeNumbers(circuit_, true, false, ProgramRunStatus()), 0);
  circuit_.nodes.labels[2].dx = 5;
  circuit_.nodes.labels[2].dy = -2;
  const std::string path = folder_.Path("offsets.cir");
  {
    IOKEYS file;
    ASSERT_EQ(file.OpenWrite(path), 0);
    EXPECT_EQ(NodeOffsetsSection(file, circuit_.nodes), 0);
    ASSERT_EQ(file.Close(), 0);
  }

  Circuit reopened;
  {
    IOKEYS file;
    ASSERT_EQ(file.OpenRead(path), 0);
    std::string header;
    // Moves to the section header first, so that the section name is known before the entries are
    // read.
    file.NextKeyLine(header);
    EXPECT_EQ(file.section_name(), "[Node Offsets]");
    EXPECT_EQ(NodeOffsetsSection(file, reopened.nodes), 0);
    file.Close();
  }
  // Of the two labels only the moved one was saved, so it comes back as number 1, without a node
  // yet, at the resistor's right pin (4,0).
  ASSERT_EQ(reopened.nodes.labelCount, 1);
  EXPECT_EQ(reopened.nodes.labels[1].page, 1);
  EXPECT_EQ(reopened.nodes.labels[1].x, 4);
  EXPECT_EQ(reopened.nodes.labels[1].node, 0);

  SchematicItem* r = reopened.NewComponentObject();
  r->component = &Resistor();
  // The page must equal the saved one, or the stored displacement would find no label to match.
  r->page = 1;
  ASSERT_EQ(UpdateNodeNumbers(reopened, true, false, ProgramRunStatus()), 0);
  EXPECT_EQ(reopened.nodes.labels[2].dx, 5);
  EXPECT_EQ(reopened.nodes.labels[2].dy, -2);
  EXPECT_EQ(reopened.nodes.labels[1].dx, 0);
}

}  // namespace
