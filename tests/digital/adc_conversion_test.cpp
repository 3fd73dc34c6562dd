// ADC converters in the digital engine: the code of a reading, the convert edge a settle notes,
// the outputs a conversion queues after the model's delays, and the operating point's states.
#include "digital/adc_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/digital/digital_fixture.h"

namespace {

TEST(AdcConversionTest, AReadingGivesItsRoundedCodeClampedToTheBits) {
  struct Case {
    double input, range;
    int bits;
    int64_t code;
    bool over;
  } cases[] = {
      {2.5, 5.0, 8, 128, false},   // half the reference: 128.5 rounds down to 128
      {1.2, 5.0, 8, 61, false},    // 61.44 + 0.5
      {6.0, 5.0, 8, 255, true},    // above the reference: the top code, over range
      {-1.0, 5.0, 8, 0, true},     // below ground: 0, over range
      {1.0, 0.0, 4, 15, false},    // no range: the top code
      {5.0, 5.0, 4, 15, true},     // 16 is one past the top
      {std::nan(""), 5.0, 4, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " of " << c.range << " in " << c.bits << " bits");
    const AdcCode code = AdcCodeOf(c.input, c.range, c.bits);
    EXPECT_EQ(code.code, c.code);
    EXPECT_EQ(code.overRange, c.over);
  }
}

// A 4-bit ADC (convert on node 1; status 2, over-range 3, data 4 to 7 from the most significant)
// with TPCS 5 ns, TPSD 10 ns and TPDS 3 ns.
class AdcDeviceTest : public testing::Test {
 protected:
  explicit AdcDeviceTest(std::vector<double> timing_ns = {5, 5, 5, 10, 10, 10, 3, 3, 3}) {
    circuit_.AddSource(1);
    adc_ = circuit_.Add(kPrimitiveAdc, {1}, {2, 3, 4, 5, 6, 7}, timing_ns, kModelAdcTiming);
    circuit_.Build();
    ResetAdcDevices(circuit_.engine);
    SetAdcOperatingPointStates(circuit_.engine, adc_);
    circuit_.engine.phase = kDigitalPhaseTimeLoop;
  }

  // The convert pin rises at a time (ns): the settle of that tick evaluates the ADC.
  void ConvertEdgeAt(int64_t ns) {
    DigitalEngine& engine = circuit_.engine;
    engine.now = ns * kTicksPerNs;
    engine.Node(1).previous = kStrongZero;
    engine.Node(1).present = kStrongOne;
    ASSERT_EQ(EvaluateDigitalDevice(engine, 1, adc_, engine.now), 0);
    engine.Node(1).previous = kStrongOne;
  }

  // The queued changes as "ns:node=letter" in time and node order, taken off the queue and
  // applied.
  std::vector<std::string> TakeQueued() {
    std::vector<std::string> out;
    while (const TimeEvent* e = circuit_.queue.First()) {
      out.push_back(std::to_string(e->tick / kTicksPerNs) + ":" + std::to_string(e->node) + "=" +
                    DigitalStateChar(static_cast<uint16_t>(e->newState)));
      circuit_.engine.Node(e->node).present = circuit_.engine.Node(e->node).next = static_cast<DigitalState>(e->newState);
      circuit_.queue.PopTimeEvent();
    }
    CommitDigitalChanges(circuit_.engine);
    std::sort(out.begin(), out.end());
    return out;
  }

  DigitalCircuit circuit_{7};
  int adc_ = 0;
};

TEST_F(AdcDeviceTest, ARisingConvertPinQueuesTheStatusPulseAndTheData) {
  ConvertEdgeAt(10);
  // 2.5 V of 5 V in four bits: 1000. The data and over-range pins are X already (the
  // operating point's states), so only the status rises at 15 ns.
  ASSERT_EQ(ConvertAdc(circuit_.engine, adc_, 2.5, 5.0), 0);
  EXPECT_EQ(TakeQueued(),
            (std::vector<std::string>{"15:2=1", "25:3=0", "25:4=1", "25:5=0", "25:6=0", "25:7=0", "28:2=0"}));
  // Without a new edge nothing converts.
  ASSERT_EQ(ConvertAdc(circuit_.engine, adc_, 1.0, 5.0), 0);
  EXPECT_TRUE(TakeQueued().empty());
  // Over the reference: the pins go to X with the status, then 1111 and over range.
  ConvertEdgeAt(50);
  ASSERT_EQ(ConvertAdc(circuit_.engine, adc_, 7.0, 5.0), 0);
  const std::vector<std::string> queued = TakeQueued();
  EXPECT_EQ(queued.front(), "55:2=1");
  EXPECT_NE(std::find(queued.begin(), queued.end(), "55:4=X"), queued.end());
  EXPECT_NE(std::find(queued.begin(), queued.end(), "65:3=1"), queued.end());
  EXPECT_NE(std::find(queued.begin(), queued.end(), "65:7=1"), queued.end());
  EXPECT_EQ(queued.back(), "68:2=0");
}

// A convert pin that was already high, or that only goes to X, asks for nothing.
TEST_F(AdcDeviceTest, OnlyARisingConvertPinAsksForAConversion) {
  DigitalEngine& engine = circuit_.engine;
  for (const auto& [previous, present] : {std::pair{kStrongOne, kStrongOne}, std::pair{kStrongZero, kStrongUnknown},
                                          std::pair{kStrongOne, kStrongZero}}) {
    engine.Node(1).previous = previous;
    engine.Node(1).present = present;
    ASSERT_EQ(EvaluateDigitalDevice(engine, 1, adc_, engine.now), 0);
    EXPECT_FALSE(engine.Device(adc_).convertRequest);
  }
  // A request the settle of a rejected point made is forgotten.
  ConvertEdgeAt(10);
  EXPECT_TRUE(engine.Device(adc_).convertRequest);
  ClearAdcConvertRequests(engine);
  EXPECT_FALSE(engine.Device(adc_).convertRequest);
}

TEST_F(AdcDeviceTest, TheOperatingPointSetsTheStatusLowAndTheRestUnknown) {
  SetAdcOperatingPointStates(circuit_.engine, adc_);
  EXPECT_EQ(circuit_.Letter(2), '0');
  for (const int32_t node : {3, 4, 5, 6, 7}) EXPECT_EQ(circuit_.Letter(node), 'X') << node;
}

// Without delays the outputs still change one tick after the point that converted, and without
// a data delay only the first conversion and a changed code write the data.
class UndelayedAdcTest : public AdcDeviceTest {
 protected:
  UndelayedAdcTest() : AdcDeviceTest({0, 0, 0, 0, 0, 0, 2, 2, 2}) {}
};

TEST_F(UndelayedAdcTest, OutputsChangeAfterThePointAndOnlyForANewCode) {
  ConvertEdgeAt(10);
  ASSERT_EQ(ConvertAdc(circuit_.engine, adc_, 0.0, 5.0), 0);
  const std::vector<std::string> first = TakeQueued();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front().substr(0, 5), "10:2=");  // at the next tick, within the same nanosecond
  EXPECT_EQ(circuit_.queue.First(), nullptr);
  EXPECT_EQ(circuit_.Letter(4), '0');  // 0000 written though it is the code a reset starts from
  EXPECT_EQ(circuit_.Letter(3), '0');
  ConvertEdgeAt(20);
  ASSERT_EQ(ConvertAdc(circuit_.engine, adc_, 0.1, 5.0), 0);  // still 0000: the status pulse only
  EXPECT_EQ(TakeQueued(), (std::vector<std::string>{"20:2=1", "22:2=0"}));
}

}  // namespace
