#include "netlist/netlist_build_dispatch.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/netlist/netlist_build_fixture.h"

namespace {

using Nodes = std::array<int32_t, 5>;

class BuilderDispatchTest : public NetlistBuildTest {
 protected:
  void InstallEveryBuilder() {
    for (int slot = 0; slot < static_cast<int>(PartBuilder::kCount); ++slot) {
      SetComponentBuilder(static_cast<PartBuilder>(slot), &RecordCall);
    }
  }

  // A part of the code with its pins apart from each other (nodes 1, 2, ... in pin order) and
  // a ground elsewhere.
  SchematicItem& PlaceIsolated(int code, int pins) {
    LibraryComponent& component = Component(code, {});
    component.ResizePins(pins);
    for (int i = 0; i < pins; ++i) component.pins[i].x = static_cast<int16_t>(10 * i);
    Place(Ground(), 0, 100);
    return Place(component, 0, 0, "P1");
  }
};

// Which builder a code calls, with which code and which nodes in the builder's order.
TEST_F(BuilderDispatchTest, EachKindCallsItsBuilderWithItsPinsInTheBuildersOrder) {
  struct Case {
    const char* kind;
    int code;
    int pins;
    PartBuilder builder;
    int builder_code;
    Nodes nodes;
    bool z_domain;
  };
  const Case cases[] = {
      {"Battery", 1, 2, PartBuilder::kIndependentSource, 30, {1, 2, 0, 0, 0}, false},
      {"NPN: base, emitter, collector", 6, 3, PartBuilder::kBipolarTransistor, 6, {2, 3, 1, 0, 0}, false},
      {"NPN4 with its substrate", 36, 4, PartBuilder::kBipolarTransistor, 36, {2, 3, 1, 4, 0}, false},
      {"PJFET: gate, drain, source", 24, 3, PartBuilder::kJfet, 24, {2, 1, 3, 0, 0}, false},
      {"Isource", 21, 2, PartBuilder::kIndependentSource, 11, {1, 2, 0, 0, 0}, false},
      {"VSpice", 30, 2, PartBuilder::kIndependentSource, 30, {1, 2, 0, 0, 0}, false},
      {"ANALOG STATE: minus is ground", 129, 1, PartBuilder::kIndependentSource, 30, {1, 0, 0, 0, 0}, false},
      {"Opamp", 19, 5, PartBuilder::kOpamp, 19, {1, 2, 3, 4, 5}, false},
      {"ZLFVofV", 133, 4, PartBuilder::kLaplaceSource, 33, {1, 2, 3, 4, 0}, true},
  };
  InstallEveryBuilder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    circuit_.items.FreeAll();
    Calls().clear();
    PlaceIsolated(c.code, c.pins);
    ASSERT_EQ(BuildSimulatorNetlist(circuit_, 1), 0);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(FindBuilderDispatchRow(c.code)->builder, c.builder);
    EXPECT_EQ(Calls()[0].code, c.builder_code);
    EXPECT_EQ(Calls()[0].nodes, c.nodes);
    EXPECT_EQ(Calls()[0].zDomain, c.z_domain);
    EXPECT_EQ(Calls()[0].part, circuit_.items.tail);
  }
}

TEST_F(BuilderDispatchTest, BuilderGetsTheMainAttributeUpperCased) {
  InstallEveryBuilder();
  SchematicItem& r = Place(Resistor(), 0, 0, "R1");
  SetAttribute(circuit_, r, kAttrValue, "10k tc=1m");
  Place(Component(13, {{0, 0}, {0, 4}}), 20, 0, "V1");  // a pulse source has no main attribute
  Place(Ground(), 4, 0);
  ASSERT_EQ(BuildSimulatorNetlist(circuit_, 1), 0);
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(MainTexts(), (std::vector<std::string>{"10K TC=1M"}));
  EXPECT_EQ(Calls()[1].text, nullptr);
  EXPECT_FALSE(CurrentNetlistBuild().mainAttributeText.has_value());  // freed after each part
}

TEST_F(BuilderDispatchTest, FailingBuilderStopsTheWalk) {
  SetComponentBuilder(PartBuilder::kResistor, [](const BuilderCall& call) {
    RecordCall(call);
    return 15055;  // reported by the builder
  });
  Place(Resistor(), 0, 0, "R1");
  Place(Resistor(), 0, 8, "R2");
  Place(Ground(), 4, 0);
  EXPECT_EQ(BuildSimulatorNetlist(circuit_, 1), 15055);
  EXPECT_EQ(Calls().size(), 1u);
}

// Every analog or display code has a builder row, except those that build nothing; no digital
// code has one.
TEST_F(BuilderDispatchTest, DispatchTableCoversEveryCodeThatBuilds) {
  const std::set<int> builds_nothing = {0, 14, 20, 23, 47, 126};
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    const bool digital = ComponentDefinitions[code].domain == kDomainDigital;
    const bool expected = !digital && builds_nothing.count(code) == 0;
    EXPECT_EQ(FindBuilderDispatchRow(code) != nullptr, expected) << "code " << code;
  }
  EXPECT_EQ(FindBuilderDispatchRow(18)->builder, PartBuilder::kGroundMark);
}

}  // namespace
