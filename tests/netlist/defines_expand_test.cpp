// Definitions in schematics that are built and run: the values of parts, their models and their
// sources are read through the circuit's .DEFINE, .PARAM and .FUNC statements and those of the
// global include file.
#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "core/file_names.h"
#include "netlist/defines.h"
#include "tests/netlist/schematic_circuit_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace {

class DefinesCircuitTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    SetDataDirectory(folders_.Path("data"));
  }
  void TearDown() override {
    SetDataDirectory("");
    SchematicCircuitTest::TearDown();
  }

  ScopedEnvironment no_search_path_{"VU6RUZI", std::nullopt};
  TemporaryFolder folders_;
};

TEST_F(DefinesCircuitTest, PartValuesAndModelsReadTheCircuitsDefinitions) {
  folders_.Write("data/QNTR.INC", ".DEFINE VSUPPLY 10\n.PARAM ISAT=1E-14\n");
  circuit_.textArea =
      ".PARAM RV=2K\n"
      ".FUNC HALF(X) X/2\n"
      ".DEFINE R1VALUE 1K\n"
      ".MODEL DX D(IS={ISAT})\n";
  V("V1", 1, 0, "vsupply");
  R("R1", 1, 2, "R1VALUE");
  R("R2", 2, 0, "{RV}");
  R("R3", 2, 0, "{HALF(4K)}");
  D("D1", 2, 3, "DX");
  R("R4", 3, 0, "1G");
  ASSERT_EQ(Build(), kOk) << FirstMessage();
  ASSERT_EQ(OperatingPoint(), kOk);
  // R2 and R3 in parallel make 1K: half the supply (less the few nanoamperes of the diode path).
  EXPECT_NEAR(V(2), 5.0, 1e-5);

  const CDefine& table = CircuitDefinitions(circuit_).defines;
  const DefineEntry* rv = const_cast<CDefine&>(table).FindDefinition("RV", kGlobalIncludeScope);
  ASSERT_NE(rv, nullptr);
  EXPECT_TRUE(rv->used);
  EXPECT_DOUBLE_EQ(rv->numericValue, 2000.0);
  const DefineEntry* vsupply = const_cast<CDefine&>(table).FindDefinition("VSUPPLY", kGlobalIncludeScope);
  ASSERT_NE(vsupply, nullptr);
  EXPECT_EQ(vsupply->qualifiedName, "'QNTRINC'.VSUPPLY");
  EXPECT_DOUBLE_EQ(vsupply->numericValue, 10.0);
}

TEST_F(DefinesCircuitTest, ABadOrEndlessDefinitionFailsTheBuildNamingIt) {
  struct Case {
    const char* textArea;
    const char* value;
    int message;
  };
  const Case cases[] = {
      // Preparing the scope expands A's value to A itself: the pair is found recursive at once.
      {".DEFINE A B\n.DEFINE B A\n", "A", 10883},
      {".DEFINE A A\n", "A", 10883},
      {".FUNC AREA(X,Y) X*Y\n", "{AREA(1)}", 10884},
      {".DEFINE 2A 1\n", "1K", 19893},
      {".DEFINE R 1\n.DEFINE R 2\n", "R", 10885},
  };
  for (const Case& c : cases) {
    ClearSchematic();
    NewMessageIds();
    circuit_.textArea = c.textArea;
    V("V1", 1, 0, "1");
    R("R1", 1, 0, c.value);
    EXPECT_NE(Build(), kOk) << c.textArea;
    EXPECT_EQ(NewMessageIds().at(0), c.message) << c.textArea;
  }
}

}  // namespace
