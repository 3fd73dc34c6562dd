#include "netlist/netlist_build_dispatch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "core/error_codes.h"
#include "circuit/node_numbering.h"
#include "engine/run_status.h"
#include "netlist/part_builders.h"
#include "tests/netlist/netlist_build_fixture.h"
#include "engine/run_context.h"
#include "netlist/netlist_build_state.h"

namespace {

using Nodes = std::array<int32_t, 5>;

class BuilderDispatchTest : public NetlistBuildTest {
 protected:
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
    ComponentBuilder builder;
    int builder_code;
    Nodes nodes;
    bool z_domain;
  };
  const Case cases[] = {
      {"Battery", 1, 2, &BuildIndependentSource, 30, {1, 2, 0, 0, 0}, false},
      {"NPN: base, emitter, collector", 6, 3, &BuildBjtDevice, 6, {2, 3, 1, 0, 0}, false},
      {"NPN4 with its substrate", 36, 4, &BuildBjtDevice, 36, {2, 3, 1, 4, 0}, false},
      {"PJFET: gate, drain, source", 24, 3, &BuildJfetDevice, 24, {2, 1, 3, 0, 0}, false},
      {"Isource", 21, 2, &BuildIndependentSource, 11, {1, 2, 0, 0, 0}, false},
      {"VSpice", 30, 2, &BuildIndependentSource, 30, {1, 2, 0, 0, 0}, false},
      {"ANALOG STATE: minus is ground", 129, 1, &BuildIndependentSource, 30, {1, 0, 0, 0, 0}, false},
      {"Opamp", 19, 5, &BuildOpamp, 19, {1, 2, 3, 4, 5}, false},
      {"ZLFVofV", 133, 4, &BuildLaplaceSource, 33, {1, 2, 3, 4, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    circuit_.items.FreeAll();
    SchematicItem& part = PlaceIsolated(c.code, c.pins);
    ASSERT_EQ(UpdateNodeNumbers(circuit_, true, false, ProgramRunStatus()), 0);
    const BuilderDispatchRow* row = FindBuilderDispatchRow(c.code);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->builder, c.builder);
    const BuilderCall call = MakeBuilderCall(build_, run_, circuit_, part, *row);
    EXPECT_EQ(call.code, c.builder_code);
    EXPECT_EQ(call.nodes, c.nodes);
    EXPECT_EQ(call.zDomain, c.z_domain);
    EXPECT_EQ(call.part, &part);
  }
}

TEST_F(BuilderDispatchTest, BuilderGetsTheMainAttributeUpperCased) {
  SchematicItem& r = Place(Resistor(), 0, 0, "R1");
  SetAttribute(circuit_, r, kAttrValue, "10k tc=1m");
  std::string text;
  ASSERT_TRUE(ExpandPartAttribute(build_.definitions, r, kAttrValue, text));
  EXPECT_EQ(text, "10K TC=1M");
  // A pulse source has no main attribute: its builder gets no text.
  SchematicItem& v = Place(Component(13, {{0, 0}, {0, 4}}), 20, 0, "V1");
  EXPECT_EQ(MakeBuilderCall(build_, run_, circuit_, v, *FindBuilderDispatchRow(13)).text, nullptr);
}

// The walk stops at the first part that fails: of two parts that cannot be built, only the
// first is reported.
TEST_F(BuilderDispatchTest, FailingBuilderStopsTheWalk) {
  Place(Component(135, {{0, 0}, {4, 0}}), 0, 0, "B1");
  Place(Component(135, {{0, 0}, {4, 0}}), 0, 8, "B2");
  Place(Ground(), 4, 0);
  EXPECT_EQ(BuildNetlist(circuit_, 1), kErrorReported);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 10864) << "neither a trigger nor a period";
  EXPECT_NE(sink_.Messages()[0].text.find("B1"), std::string::npos);
  EXPECT_FALSE(build_.mainAttributeText.has_value());  // freed after each part
}

// Every analog or display code has a builder row, except those that build nothing; no digital
// code has one.
TEST_F(BuilderDispatchTest, DispatchTableCoversEveryCodeThatBuilds) {
  const std::set<int> builds_nothing = {0, 14, 20, 23, 47, 126};
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    // The digital parts go to the digital tables, except the analog/digital interfaces (N, O)
    // and the converters' analog sides.
    const bool interface = code == kDefinitionDigitalInput || code == kDefinitionDigitalOutput ||
                           code == kDefinitionDac || code == kDefinitionAdc;
    const bool digital = ComponentDefinitions[code].domain == kDomainDigital && !interface;
    const bool expected = !digital && builds_nothing.count(code) == 0;
    EXPECT_EQ(FindBuilderDispatchRow(code) != nullptr, expected) << "code " << code;
  }
  EXPECT_TRUE(FindBuilderDispatchRow(18)->marksGround);
}

}  // namespace
