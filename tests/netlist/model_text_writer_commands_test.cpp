// Copying model statements into a circuit's text: a model found in a library lands before the
// .END line with a line naming its file, only once; a model the circuit defines itself is not
// copied; a model without a statement is written with its type's defaults.
#include "netlist/model_text_writer_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/circuit_kinds.h"
#include "core/error_codes.h"
#include "core/scoped_override.h"
#include "models/model_type_table.h"
#include "netlist/dot_commands.h"
#include "netlist/model_statement_scan.h"
#include "netlist/model_text_writer.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

// The program's dispatcher for the statements that define things (.MODEL, .LIB); the analysis
// statements are passed over.
int DispatchDefiningStatements(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  for (const char* skipped : {".TRAN", ".OP", ".PRINT", ".END", ".OPTIONS"}) {
    if (StartsWithDotKeyword(line, skipped)) return 0;
  }
  return DispatchDotCommand(build, circuit, line);
}

class ModelTextWriterCommandsTest : public TextCircuitTest {
 protected:
  ScopedOverride<DotCommandDispatch> defining_{DotCommandDispatcher(),
                                                                              &DispatchDefiningStatements};
  TemporaryFolder folder_;
  ScopedEnvironment cache_{"QUANTEREL_CACHE_DIR", folder_.Path("cache")};
};

TEST_F(ModelTextWriterCommandsTest, LibraryModelsAreCopiedBeforeTheEndLineOnce) {
  const std::string library = folder_.Write("diodes.lib", "* diodes\n.MODEL DX D (IS=2N N=1.5)\n");
  circuit_.kind = kCircuitText;
  circuit_.textArea = "Copy models\nV1 1 0 DC 1\nR1 1 2 1K\nD1 2 0 DX\nD2 2 0 DOWN\n"
                      ".MODEL DOWN D (IS=1P)\n.LIB \"" + library + "\"\n.END\n* after the end\n";
  ASSERT_EQ(CollectCircuitModels(circuit_), kOk) << LastMessageText();
  const std::string expected_tail = "*** " + library + "\n.MODEL DX D (IS=2N N=1.5 )\n.END\n* after the end\n";
  ASSERT_GE(circuit_.textArea.size(), expected_tail.size());
  EXPECT_EQ(circuit_.textArea.substr(circuit_.textArea.size() - expected_tail.size()), expected_tail)
      << circuit_.textArea;
  // The circuit's own model DOWN is not copied; a second run finds DX in the text.
  EXPECT_EQ(circuit_.textArea.find(".MODEL DOWN"), circuit_.textArea.rfind(".MODEL DOWN"));
  const std::string once = circuit_.textArea;
  ASSERT_EQ(CollectCircuitModels(circuit_), kOk) << LastMessageText();
  EXPECT_EQ(circuit_.textArea, once);
}

TEST_F(ModelTextWriterCommandsTest, AModelWithoutStatementIsWrittenWithItsDefaults) {
  struct Case {
    int kind;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {kCircuitText, "Defaults\nR1 1 0 1K", "Defaults\nR1 1 0 1K\n.MODEL NEWD D ( )\n"},
      {kCircuitText, "Defaults\nR1 1 0 1K\n.end\n.ends\n", "Defaults\nR1 1 0 1K\n.MODEL NEWD D ( )\n.end\n.ends\n"},
      {kCircuitSchematic, "* notes\n.END", "* notes\n.END\n.MODEL NEWD D ( )\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    circuit_.kind = c.kind;
    circuit_.textArea = c.text;
    // Nothing to copy: the text stays as it is.
    ASSERT_EQ(CollectCircuitModels(circuit_), kOk) << LastMessageText();
    EXPECT_EQ(circuit_.textArea, c.text);
    ASSERT_EQ(WriteCircuitModelsText(circuit_, "NEWD extra words", kModelDiode, OptionSettingsWidth()), kOk);
    EXPECT_EQ(circuit_.textArea, c.expected);
  }
}

}  // namespace
