#include "models/independent_source.h"

#include <cmath>
#include <numbers>

#include "core/error_codes.h"

#include "tests/models/analog_circuit_fixture.h"

namespace {

// A voltage source into a 1k resistor and a current source into another 1k resistor: node 1
// shows the voltage source's value, node 2 a thousand times the current source's.
class IndependentSourceTest : public AnalogCircuitTest {
 protected:
  TimeSource* voltage = nullptr;
  TimeSource* current = nullptr;

  void MakeCircuit() {
    voltage = &AddVoltageSource(1, 0, 0.0);
    AddResistor(1, 0, 1000);
    current = &AddCurrentSource(0, 2, 0.0);
    AddResistor(2, 0, 1000);
  }
  // The operating point at `time` with the running analysis `running`.
  void SolveAt(double time, int running) {
    ASSERT_EQ(Build(2), kOk);
    state.time = time;
    state.runningAnalysis = running;
    ASSERT_EQ(OperatingPoint(), kOk) << LastErrorText();
  }
};

TEST_F(IndependentSourceTest, WaveformsGiveTheirValuesAtChosenTimes) {
  MakeCircuit();
  // PULSE 1 5 TD=1u TR=1u TF=1u PW=2u PER=10u on the voltage source.
  voltage->wave.waveKind = kWavePulse;
  voltage->wave.dcValue = 0.5;
  voltage->wave.params = {1, 5, 1e-6, 1e-6, 1e-6, 2e-6, 10e-6};
  voltage->wave.lastGivenParam = 6;
  // SIN 0 2m 100k on the current source.
  current->isVoltage = false;
  current->wave.waveKind = kWaveSin;
  current->wave.params = {0, 2e-3, 1e5, 0, 0, 0, 0};
  current->wave.lastGivenParam = 2;
  struct Case {
    double time;
    double pulse;
  };
  for (const Case& c : {Case{0, 1}, Case{1.5e-6, 3}, Case{3e-6, 5}, Case{4.5e-6, 3}, Case{12.5e-6, 5}}) {
    SCOPED_TRACE(c.time);
    SolveAt(c.time, kRunningTransient);
    EXPECT_NEAR(V(1), c.pulse, 1e-6);
    EXPECT_NEAR(V(2), 1000 * 2e-3 * std::sin(2 * std::numbers::pi * 1e5 * c.time), 1e-6);
  }
}

TEST_F(IndependentSourceTest, OutsideATransientRunTheWaveformStartsFromTheDcValue) {
  MakeCircuit();
  voltage->wave.waveKind = kWavePulse;
  voltage->wave.dcValue = 0.5;
  voltage->wave.params = {1, 5, 1e-6, 1e-6, 1e-6, 2e-6, 10e-6};
  current->wave.waveKind = kWaveSin;
  current->wave.dcValue = 1e-3;
  current->wave.params = {0, 2e-3, 1e5, 0, 0, 0, 0};
  SolveAt(0.0, kRunningDc);
  EXPECT_NEAR(V(1), 0.5, 1e-9);
  EXPECT_NEAR(V(2), 1.0, 1e-9);
}

TEST_F(IndependentSourceTest, ARepeatedPwlIsExpandedWhenTheSourceIsReadied) {
  MakeCircuit();
  // PWL 0 0 REPEAT FOR 2 (1u 2) (2u 0) ENDREPEAT: a triangle twice.
  voltage->wave.waveKind = kWavePwl;
  voltage->wave.pwl.pwlEntries = {{kPwlPoint, 0, "0", 0}, {kPwlRepeat, 0, "", 2}, {kPwlPoint, 1e-6, "2", 0},
                               {kPwlPoint, 2e-6, "0", 0}, {kPwlEndRepeat, 0, "", 0}};
  ASSERT_EQ(PrepareSourceWaveform(*voltage, 10e-6), kOk);
  ASSERT_EQ(voltage->wave.pwl.pointTimes.size(), 5u);
  struct Case {
    double time;
    double value;
  };
  for (const Case& c : {Case{0.5e-6, 1}, Case{3e-6, 2}, Case{3.5e-6, 1}, Case{6e-6, 0}}) {
    SCOPED_TRACE(c.time);
    SolveAt(c.time, kRunningTransient);
    EXPECT_NEAR(V(1), c.value, 1e-9);
  }
}

}  // namespace
