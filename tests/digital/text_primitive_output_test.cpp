// Logic-expression, pin-delay and constraint primitives in the event settle: their outputs and
// their delays against hand-worked event lists.
#include "digital/text_primitive_output.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "core/program_state.h"
#include "tests/digital/digital_fixture.h"

namespace {

class TextPrimitiveOutputTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramState(); }

  static PrimitivePins Pins(std::vector<std::string> names, int inputs, int enables = 0) {
    PrimitivePins pins;
    pins.names = std::move(names);
    pins.inputs = inputs;
    pins.enables = enables;
    return pins;
  }
  static DigitalTextPrimitive LogicExp(const PrimitivePins& pins, const std::string& text) {
    LogicExpPrimitive record;
    PrimitiveTextError error;
    EXPECT_EQ(ParseLogicExpPrimitive(pins, text, record, error), kOk) << error.id;
    return record;
  }
  static DigitalTextPrimitive PinDelay(const PrimitivePins& pins, const std::string& text) {
    PinDelayPrimitive record;
    PrimitiveTextError error;
    EXPECT_EQ(ParsePinDelayPrimitive(pins, text, record, error), kOk) << error.id;
    return record;
  }
};

// A half adder written as a LOGIC text (no delay of its own) feeding a PINDLY that delays
// rising outputs by 1/2/3 ns and falling ones by 4/5/6 ns (minimum/typical/maximum).
// Nodes: 1 A, 2 B (sources), 3 S, 4 C, 5 SD, 6 CD. A rises at 10 ns, B at 30 ns, A falls at 50 ns.
TEST_F(TextPrimitiveOutputTest, HalfAdderThroughPinDelaysByDelayMode) {
  struct Case {
    int mode;
    Changes expected;
  };
  const Case cases[] = {
      {kDelayMinimum, {"10:3=1", "11:5=1", "30:4=1", "30:3=0", "31:6=1", "34:5=0", "50:4=0", "50:3=1", "51:5=1", "54:6=0"}},
      {kDelayTypical, {"10:3=1", "12:5=1", "30:4=1", "30:3=0", "32:6=1", "35:5=0", "50:4=0", "50:3=1", "52:5=1", "55:6=0"}},
      {kDelayMaximum, {"10:3=1", "13:5=1", "30:4=1", "30:3=0", "33:6=1", "36:5=0", "50:4=0", "50:3=1", "53:5=1", "56:6=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    DigitalCircuit circuit(6);
    circuit.AddSource(1);
    circuit.AddSource(2);
    circuit.AddTextPrimitive(kPrimitiveLogicExp, {1, 2}, {3, 4},
                             LogicExp(Pins({"A", "B", "S", "C"}, 2), "LOGIC: S = { A ^ B } C = { A & B }"));
    const int delay = circuit.AddTextPrimitive(
        kPrimitivePinDelay, {3, 4}, {5, 6},
        PinDelay(Pins({"S", "C", "SD", "CD"}, 2),
                 "PINDLY: SD CD = { CASE(TRN_LH, DELAY(1n,2n,3n), TRN_HL, DELAY(4n,5n,6n), DELAY(9n,9n,9n)) }"));
    circuit.SetDelayMode(delay, c.mode);
    circuit.Build();
    circuit.Drive(10, 1, 3);
    circuit.Drive(30, 2, 3);
    circuit.Drive(50, 1, 0);
    EXPECT_EQ(RunTo(circuit, 100, {3, 4, 5, 6}), c.expected);
  }
}

// A TRISTATE rule with ENABLE LO: while the enable is 1 the output floats (Z) but keeps
// following its input's level; enabled again it drives that level.
// Nodes: 1 A, 2 EN (sources), 3 Y.
TEST_F(TextPrimitiveOutputTest, TristateRuleFloatsTheOutputWhileDisabled) {
  DigitalCircuit circuit(3);
  circuit.AddSource(1);
  circuit.AddSource(2);
  circuit.AddTextPrimitive(kPrimitivePinDelay, {1, 2}, {3},
                           PinDelay(Pins({"A", "EN", "Y"}, 1, 1), "TRISTATE: ENABLE LO=EN Y = { DELAY(1n,2n,3n) }"));
  circuit.Build();
  circuit.Drive(10, 1, 3);
  circuit.Drive(20, 2, 3);
  circuit.Drive(30, 1, 0);
  circuit.Drive(40, 2, 0);
  EXPECT_EQ(RunTo(circuit, 100, {3}), (Changes{"12:3=1", "22:3=Z", "42:3=0"}));
  // Floating, the output still carries the level of its input.
  EXPECT_EQ(StateLevel(circuit.engine.Node(3).present), 0);
}

// A LOGIC text whose temporary is assigned before it is read; an X input gives X through the
// tables. Nodes: 1 A, 2 B, 3 Y.
TEST_F(TextPrimitiveOutputTest, TemporariesRunInTextOrder) {
  DigitalCircuit circuit(3);
  circuit.AddSource(1, 4);
  circuit.AddSource(2);
  circuit.AddTextPrimitive(kPrimitiveLogicExp, {1, 2}, {3},
                           LogicExp(Pins({"A", "B", "Y"}, 2), "LOGIC: T = { A | B } Y = { ~T }"));
  circuit.Build();
  circuit.Drive(10, 1, 0);
  circuit.Drive(20, 2, 3);
  EXPECT_EQ(RunTo(circuit, 100, {3}), (Changes{"10:3=1", "20:3=0"}));
}

// A CONSTRAINT reads its pins and drives its private node to 1, whatever they do.
TEST_F(TextPrimitiveOutputTest, AConstraintKeepsItsPrivateNodeAtOne) {
  DigitalCircuit circuit(2);
  circuit.AddSource(1);
  circuit.AddSource(2);
  ConstraintPrimitive record;
  PrimitiveTextError error;
  ASSERT_EQ(ParseConstraintPrimitive(Pins({"A", "B"}, 2), "BOOLEAN: BOTH = { A == '1 & B == '1 }", record, error), kOk)
      << error.id;
  circuit.AddTextPrimitive(kPrimitiveConstraint, {1, 2}, {}, record);
  DigitalEngine& engine = circuit.Build();
  ASSERT_EQ(engine.tables.nodeCount, 3);  // the private node after the circuit's two
  circuit.Drive(10, 1, 3);
  circuit.Drive(20, 2, 3);
  circuit.Drive(30, 1, 4);
  EXPECT_EQ(RunTo(circuit, 100, {3}), (Changes{}));
  EXPECT_EQ(circuit.Letter(3), '1');
}

}  // namespace
