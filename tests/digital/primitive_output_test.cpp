#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "digital/primitive_output.h"
#include "tests/digital/digital_fixture.h"

namespace {

// An input: a letter of "0RF1X" with full strength, or "Z" for a floating node.
DigitalState InputState(char letter) {
  if (letter == 'Z') return MakeState(3, 0);
  return MakeState(DigitalLevelOfChar(letter), 63);
}

struct GateCase {
  int code;
  int model_type;
  const char* inputs;  // one letter per input pin (tri-state gates: the enable last)
  int width;           // AO, OA, AOI, OAI group width
  char expected;
};

TEST(PrimitiveOutput, GatesOverLevelsAndStrengths) {
  const int gate = kModelGateTiming;
  const int tri = kModelTristateGateTiming;
  const GateCase cases[] = {
      {kPrimitiveAnd, gate, "10X", 0, '0'},   // a 0 decides whatever else
      {kPrimitiveAnd, gate, "1X", 0, 'X'},
      {kPrimitiveAnd, gate, "1Z", 0, 'X'},    // a floating input is unknown
      {kPrimitiveAnd, gate, "Z0", 0, '0'},
      {kPrimitiveAnd, gate, "RF", 0, 'R'},    // the gate form keeps the first of R and F
      {kPrimitiveAnd, gate, "FR", 0, 'F'},
      {kPrimitiveOr, gate, "0X1", 0, '1'},
      {kPrimitiveOr, gate, "RF", 0, 'F'},
      {kPrimitiveOr, gate, "0X", 0, 'X'},
      {kPrimitiveNand, gate, "1", 0, '0'},
      {kPrimitiveNor, gate, "0", 0, '1'},
      {kPrimitiveXor, gate, "10", 0, '1'},
      {kPrimitiveNxor, gate, "11", 0, '1'},
      {kPrimitiveInv, gate, "R", 0, 'F'},
      {kPrimitiveBuf, gate, "Z", 0, 'X'},
      {kPrimitiveAo, gate, "1101", 2, '1'},   // (1 AND 1) OR (0 AND 1)
      {kPrimitiveAoi, gate, "1101", 2, '0'},
      {kPrimitiveOai, gate, "0010", 2, '1'},  // NOT((0 OR 0) AND (1 OR 0))
      {kPrimitiveOa, gate, "0110", 2, '1'},
      {kPrimitiveBuf3, tri, "1X", 0, 'Z'},    // enable unknown: the output floats
      {kPrimitiveBuf3, tri, "01", 0, '0'},
      {kPrimitiveNand3, tri, "110", 0, 'Z'},
      {kPrimitivePland, kModelProgrammableLogicTiming, "RF", 0, 'F'},  // the PLD form: F either way
      {kPrimitivePlor, kModelProgrammableLogicTiming, "00", 0, '0'},
      {kPrimitivePullUp, kNoModelType, "", 0, '1'},
      {kPrimitivePullDown, kNoModelType, "", 0, '0'},
      {kPrimitiveStim, kNoModelType, "1", 0, '?'},  // not a gate-like kind
  };
  for (const GateCase& c : cases) {
    const std::string inputs = c.inputs;
    DigitalCircuit circuit(static_cast<int>(inputs.size()) + 1);
    std::vector<int32_t> input_nodes;
    for (size_t i = 0; i < inputs.size(); ++i) {
      circuit.AddSource(static_cast<int32_t>(i + 1));
      input_nodes.push_back(static_cast<int32_t>(i + 1));
    }
    const int32_t out = static_cast<int32_t>(inputs.size()) + 1;
    const int device = circuit.Add(c.code, input_nodes, {out}, {}, c.model_type);
    if (c.width > 0) circuit.SetGateWidth(device, c.width);
    DigitalEngine& engine = circuit.Build();
    for (size_t i = 0; i < inputs.size(); ++i) engine.Node(static_cast<int32_t>(i + 1)).present = InputState(inputs[i]);
    int low = -1, high = -1;
    const DigitalState s = EvaluatePrimitiveOutput(engine, c.model_type, 1, device, c.code, 0, 1, 0, low, high);
    EXPECT_EQ(DigitalStateChar(static_cast<uint16_t>(s)), c.expected) << c.code << " " << c.inputs;
  }
}

TEST(PrimitiveOutput, PullUpDrivesWithItsHighStrength) {
  DigitalCircuit circuit(1);
  const int pull = circuit.Add(kPrimitivePullUp, {}, {1}, {}, kNoModelType);
  DigitalEngine& engine = circuit.Build();
  // Its node starts at 1 with the device's strength (100 ohms: 34), before any evaluation.
  EXPECT_EQ(engine.Node(1).present, MakeState(3, 34));
  int low = 0, high = 0;
  EXPECT_EQ(EvaluatePrimitiveOutput(engine, kNoModelType, 0, pull, kPrimitivePullUp, 0, 1, 0, low, high),
            MakeState(3, 34));
}

}  // namespace
