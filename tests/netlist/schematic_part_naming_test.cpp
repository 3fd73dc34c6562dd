#include "netlist/one_off_build.h"
#include "netlist/schematic_part_naming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "tests/netlist/netlist_build_fixture.h"

namespace {

// A schematic part finds the model its MODEL attribute names in the circuit's definitions, and a
// missing one is reported naming the part.
TEST_F(NetlistBuildTest, SchematicPartsFindTheirModelsThroughTheAdapter) {
  SchematicItem& d1 = Place(Component(5, {{0, 0}, {2, 0}}, "D"), 0, 0, "D1");
  SetAttribute(circuit_, d1, kAttrModel, " dx ");
  circuit_.textArea = ".MODEL DX D(IS=1n)";
  OneOffNetlistBuild collection;
  ASSERT_EQ(collection.CollectDefinitions(&circuit_), 0);
  NetlistDefinitions& defs = CircuitDefinitions(circuit_);

  const SchematicPartNaming naming(d1);
  EXPECT_EQ(naming.Component(), &d1);
  EXPECT_EQ(naming.ScopeIndex(), d1.scopeIndex);
  EXPECT_EQ(naming.DefinitionModelType(), d1.DefinitionModelType());
  EXPECT_EQ(FindPartModel(defs, naming, kAttrModel), 0);

  SetAttribute(circuit_, d1, kAttrModel, "DY");
  EXPECT_EQ(FindPartModel(defs, naming, kAttrModel), -1);
  ASSERT_EQ(MessageIds(), (std::vector<int>{10834}));
  EXPECT_NE(sink_.Messages()[0].text.find("D1"), std::string::npos);
}

}  // namespace
