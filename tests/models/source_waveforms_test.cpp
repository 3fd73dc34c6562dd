/*
 * Evaluates waveform parameters at chosen times and compares the results with hand-worked or
 * simulator values. Small builders turn literals into a SourceWaveform or a PWL entry list, and
 * most tests walk a table of cases through one function. PWL data takes two steps:
 * ExpandPwlRepeats turns entries into point times and values, and PwlWaveValue interpolates
 * between such points. Other tests cover breakpoints, step limits, default parameters and
 * interpolation between user source rows. The fixture routes program messages into its own
 * recording sink, so failure cases can check the exact text as well as the returned code.
 */
#include "models/source_waveforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"

namespace {

using Params = std::array<double, kMaxWaveParams>;

// Parameters left out of a shorter list are zero, because aggregate initialization of the array
// clears the rest. The lastGivenParam and pwl members keep their initial state, so tests that
// depend on them set them afterwards.
SourceWaveform Wave(int kind, Params params, double dc = 0.0) {
  SourceWaveform w;
  w.waveKind = kind;
  w.params = params;
  w.dcValue = dc;
  return w;
}

// Starts from -999 so that an evaluation that leaves the output unwritten shows up as an odd
// number. EXPECT_EQ doesn't stop the test, so the value is returned even when the code is not kOk.
double ValueAt(const SourceWaveform& w, double t, bool firstParamIsDc = false) {
  double value = -999;
  EXPECT_EQ(WaveformValue(w, t, firstParamIsDc, value), kOk);
  return value;
}

struct TimedValue {
  double t;
  double expected;
};

// Messages shown during a test are kept instead of shown.
class SourceWaveformsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, since doing it after the assignment could undo the route to the sink.
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink;
  }
  // The route points at a member of this fixture, so it has to be dropped before the fixture is
  // destroyed; otherwise later messages would go through a dangling pointer.
  void TearDown() override { ResetMessageRoutes(); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& m : sink.Messages()) texts.push_back(m.text);
    return texts;
  }
  RecordingMessageSink sink;
};

// Values the reference simulator gives for the same sources, where its definitions match:
// PULSE(1 5 2u 1u 2u 3u 10u), SIN(0.5 2 100k 1u 2e4 30), EXP(-1 4 1u 2u 6u 3u),
// SFFM(0.2 1.5 200k 3 20k).
TEST_F(SourceWaveformsTest, ValuesAgreeWithTheReferenceSimulator) {
  struct Case {
    SourceWaveform wave;
    std::vector<TimedValue> values;
  };
  // The pulse times cover the rise, the top, the fall and a second period. For example, 12.5u is
  // 10.5u after TD, which is 0.5u into the next period and halfway up the 1u rise: 1 + 4 * 0.5 =
  // 3.
  const std::vector<Case> cases = {
      {Wave(kWavePulse, {1, 5, 2e-6, 1e-6, 2e-6, 3e-6, 10e-6}),
       {{2.5e-6, 3.0}, {5.9e-6, 5.0}, {7e-6, 3.0}, {12.5e-6, 3.0}}},
      {Wave(kWaveSin, {0.5, 2, 100e3, 1e-6, 2e4, 30}), {{3.3e-6, 2.260836}, {12.25e-6, 2.042615}}},
      {Wave(kWaveExp, {-1, 4, 1e-6, 2e-6, 6e-6, 3e-6}),
       {{2e-6, 0.9673467}, {6.5e-6, 2.912769}, {11e-6, -0.08931171}}},
      {Wave(kWaveSffm, {0.2, 1.5, 200e3, 3, 20e3}), {{1.3e-6, 1.478203}, {7.7e-6, -0.4111850}}},
  };
  for (const Case& c : cases) {
    for (const TimedValue& v : c.values) {
      // The reference values carry about seven significant digits, so the tolerance allows for
      // their rounding.
      EXPECT_NEAR(ValueAt(c.wave, v.t), v.expected, 2e-6) << c.wave.waveKind << " at " << v.t;
    }
  }
}

TEST_F(SourceWaveformsTest, PulseCornersTakeTheEarlierPiece) {
  // V1 1, V2 5, TD 2u, TR 1u, TF 2u, PW 3u, PER 10u: rises 2u-3u, high to 6u, falls to 8u.
  const SourceWaveform pulse = Wave(kWavePulse, {1, 5, 2e-6, 1e-6, 2e-6, 3e-6, 10e-6});
  // 12u and 13u repeat the corners at 2u and 3u one period later, which checks that folding time
  // into the period doesn't move them.
  for (const TimedValue& v : std::vector<TimedValue>{{0, 1}, {2e-6, 1}, {3e-6, 5}, {6e-6, 5},
                                                     {8e-6, 1}, {9e-6, 1}, {12e-6, 1}, {13e-6, 5}}) {
    EXPECT_NEAR(ValueAt(pulse, v.t), v.expected, 1e-9) << v.t;
  }
  // TR = TF = 0: straight up after each period start, straight down after TR+PW.
  const SourceWaveform square = Wave(kWavePulse, {0, 1, 0, 0, 0, 1e-6, 2e-6});
  // With edges of no width the two neighbouring pieces have different values, so exact comparison
  // shows which one owns the corner: at 1u the pulse is still 1, and just after it is 0.
  for (const TimedValue& v : std::vector<TimedValue>{{0, 0}, {1e-12, 1}, {1e-6, 1}, {1.000001e-6, 0},
                                                     {2e-6, 0}, {2.000001e-6, 1}}) {
    EXPECT_EQ(ValueAt(square, v.t), v.expected) << v.t;
  }
  // A period of 0 is the low level and divides by nothing.
  EXPECT_EQ(ValueAt(Wave(kWavePulse, {-2, 3, 0, 0, 0, 1, 0}), 0.5), -2);
  // The PUL model: VZERO VONE P1 P2 P3 P4 P5, base time t.
  const Params pul = {0, 5, 1e-7, 1.1e-7, 5e-7, 5.1e-7, 1e-6};
  // P1 to P4 are absolute corner times and P5 is the period. 1.05e-7 lies halfway between P1 and
  // P2, giving 2.5, and 1.3e-6 folds back by 1e-6 to 3e-7, on the high level.
  EXPECT_EQ(PulseShapeValue(PulModelShape(pul), 0.5e-7), 0);
  EXPECT_NEAR(PulseShapeValue(PulModelShape(pul), 1.05e-7), 2.5, 1e-9);
  EXPECT_EQ(PulseShapeValue(PulModelShape(pul), 3e-7), 5);
  EXPECT_NEAR(PulseShapeValue(PulModelShape(pul), 1.3e-6), 5, 1e-9);
}

TEST_F(SourceWaveformsTest, SineForms) {
  // PHASE 90 starts at VO + VA at TD; before TD the value is VO.
  const SourceWaveform sine = Wave(kWaveSin, {1, 2, 1e3, 1e-3, 0, 90});
  EXPECT_EQ(ValueAt(sine, 0.5e-3), 1);
  EXPECT_DOUBLE_EQ(ValueAt(sine, 1e-3), 3);
  // A quarter of the 1 ms period after TD the phase is 90 + 90 = 180 degrees, so the sine term
  // vanishes and VO remains.
  EXPECT_NEAR(ValueAt(sine, 1.25e-3), 1, 1e-12);
  // FREQ 0 is a constant phase; THETA damps.
  EXPECT_DOUBLE_EQ(ValueAt(Wave(kWaveSin, {0, 1, 0, 0, 0, 30}), 5.0), 0.5);
  // THETA 2 over 0.5 s gives the factor exp(-1), while the 90 degree phase holds the sine itself
  // at 1.
  EXPECT_NEAR(ValueAt(Wave(kWaveSin, {0, 1, 0, 0, 2, 90}), 0.5), std::exp(-1.0), 1e-12);
  // An enormous phase is limited to 1e8 radians.
  EXPECT_DOUBLE_EQ(ValueAt(Wave(kWaveSin, {0, 1, 1e20, 0, 0, 0}), 1.0), std::sin(1e8));
  EXPECT_DOUBLE_EQ(ValueAt(Wave(kWaveSffm, {0, 1, 1e20, 0, 0}), 1.0), std::sin(1e8));
  // Before time zero SFFM stays at its offset.
  EXPECT_EQ(ValueAt(Wave(kWaveSffm, {0.3, 1, 1e3, 2, 10}), -1.0), 0.3);

  // The SIN model: F A DC PH RS RP TAU with PH in radians; damping restarts every RP.
  const Params model = {1e3, 2, 0.5, std::numbers::pi / 2, 0.001, 0, 0};
  EXPECT_EQ(SinModelValue(model, -1e-3), 0.5);
  EXPECT_DOUBLE_EQ(SinModelValue(model, 0), 2.5);
  const Params damped = {1e3, 2, 0.5, std::numbers::pi / 2, 0.001, 1e-3, 2e-4};
  // At 1.1 ms the damping clock has restarted at 1 ms, so only 0.1 ms counts: exp(-1e-4 / 2e-4) =
  // exp(-0.5). The oscillation doesn't restart, but 1.1 turns and 0.1 turn have the same cosine.
  EXPECT_NEAR(SinModelValue(damped, 1e-3 + 1e-4), 0.5 + 2 * std::exp(-0.5) * std::cos(2 * std::numbers::pi * 0.1),
              1e-12);
  // Only TAU, or only RP, damps nothing.
  const Params tauOnly = {1e3, 2, 0.5, std::numbers::pi / 2, 0.001, 0, 2e-4};
  // If TAU worked without RP, the amplitude here would already have shrunk by exp(-5).
  EXPECT_DOUBLE_EQ(SinModelValue(tauOnly, 1e-3), 2.5);
}

TEST_F(SourceWaveformsTest, ExponentialForms) {
  // TAU1 <= 0 jumps to V2 after TD1; TAU2 <= 0 falls straight back to V1 after TD2.
  EXPECT_EQ(ValueAt(Wave(kWaveExp, {0, 1, 1, 0, 2, 1}), 1.5), 1);
  EXPECT_EQ(ValueAt(Wave(kWaveExp, {0, 1, 1, 0, 2, 0}), 2.5), 0);
  // TD2 at or below TD1: the after-TD2 form as soon as t passes TD1.
  const double t = 2e-6;
  const double rise = 1 - std::exp(-1.0);
  // The rise counts from TD1, (2u - 1u) / 1u = 1, and the fall from the earlier TD2, (2u - 0.5u) /
  // 2u = 0.75. Both terms apply together.
  EXPECT_NEAR(ValueAt(Wave(kWaveExp, {0, 1, 1e-6, 1e-6, 0.5e-6, 2e-6}), t),
              rise - (1 - std::exp(-0.75)), 1e-12);
  // Exactly at TD1 the value is still V1, although TD2 has already passed.
  EXPECT_EQ(ValueAt(Wave(kWaveExp, {0, 1, 1e-6, 1e-6, 0.5e-6, 2e-6}), 1e-6), 0);
}

TEST_F(SourceWaveformsTest, OutsideATransientRunTheFirstParameterIsTheDcValue) {
  // The DC value 2.5 differs from V1 = 1, so the result shows which of the two was used.
  const SourceWaveform pulse = Wave(kWavePulse, {1, 5, 2e-6, 1e-6, 2e-6, 3e-6, 10e-6}, 2.5);
  EXPECT_EQ(ValueAt(pulse, 0, true), 2.5);
  EXPECT_EQ(ValueAt(Wave(kWaveSin, {1, 2, 1e3, 0, 0, 0}, 7), 0, true), 7);
  EXPECT_EQ(ValueAt(Wave(kWaveDc, {}, 4), 1.0), 4);
}

// The value stays text until expansion, which is why the tables can hold "1m" or a word that fails
// to parse. The last field is the repeat count, used by Repeat alone.
PwlEntry Point(double time, const char* value) { return {kPwlPoint, time, value, 0}; }
PwlEntry Repeat(int count) { return {kPwlRepeat, 0, "", count}; }
PwlEntry EndRepeat() { return {kPwlEndRepeat, 0, "", 0}; }

// Times inside a loop are relative to where the pass begins, which is the last time reached by the
// pass before. In "repeat twice" the second pass starts at 2, so its points land on 3 and 4. In
// "nested" the outer pass ends at 3, so the next one yields 4, 5 and 6. Points outside a loop keep
// their own times.
TEST_F(SourceWaveformsTest, PwlRepeatsExpand) {
  struct Case {
    const char* name;
    std::vector<PwlEntry> entries;
    double stopTime;
    std::vector<double> times;
    std::vector<double> values;
  };
  const std::vector<Case> cases = {
      {"repeat twice", {Point(0, "0"), Repeat(2), Point(1, "1"), Point(2, "0"), EndRepeat()}, 100,
       {0, 1, 2, 3, 4}, {0, 1, 0, 1, 0}},
      {"point after the loop keeps its time",
       {Point(0, "0"), Repeat(2), Point(1, "1"), Point(2, "0"), EndRepeat(), Point(5, "2")}, 100,
       {0, 1, 2, 3, 4, 5}, {0, 1, 0, 1, 0, 2}},
      {"repeat 0 runs once", {Repeat(0), Point(1, "1"), Point(2, "0"), EndRepeat()}, 100, {1, 2}, {1, 0}},
      {"forever up to the first point beyond the stop time",
       {Point(0, "0"), Repeat(kPwlRepeatForever), Point(1, "1"), Point(2, "0"), EndRepeat()}, 4.5,
       {0, 1, 2, 3, 4, 5}, {0, 1, 0, 1, 0, 1}},
      {"nested",
       {Repeat(2), Repeat(2), Point(1, "1"), EndRepeat(), Point(3, "3"), EndRepeat()}, 100,
       {1, 2, 3, 4, 5, 6}, {1, 1, 3, 1, 1, 3}},
      {"engineering values", {Point(0, "1m"), Point(1, "2k")}, 100, {0, 1}, {1e-3, 2e3}},
      {"stop after the first point beyond", {Point(0, "0"), Point(1, "1"), Point(2, "2")}, 0.5, {0, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    PwlWaveform pwl;
    pwl.pwlEntries = c.entries;
    ASSERT_EQ(ExpandPwlRepeats(pwl, c.stopTime, nullptr), kOk) << c.name;
    EXPECT_EQ(pwl.pointTimes, c.times) << c.name;
    EXPECT_EQ(pwl.pointValues, c.values) << c.name;
  }
  PwlWaveform scaled;
  scaled.pwlEntries = {Point(1, "2"), Point(2, "3")};
  // The scales multiply the expanded points: time 2 becomes 2e-6 and value 3 becomes 30.
  scaled.timeScale = 1e-6;
  scaled.valueScale = 10;
  ASSERT_EQ(ExpandPwlRepeats(scaled, 1, nullptr), kOk);
  EXPECT_EQ(scaled.pointTimes, (std::vector<double>{1e-6, 2e-6}));
  EXPECT_EQ(scaled.pointValues, (std::vector<double>{20, 30}));
  EXPECT_TRUE(sink.Messages().empty());
}

// A forever loop ends by passing the stop time, so each pass must move time forward; equal times,
// no points, a zero time scale and negative times all prevent that. Counted loops need a limit
// too: the nested pair here would make 4e18 passes without producing a single point.
TEST_F(SourceWaveformsTest, PwlExpansionsThatCannotEndAreRefusedWithAMessage) {
  struct Case {
    const char* name;
    std::vector<PwlEntry> entries;
    double timeScale;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"forever at one time", {Point(0, "0"), Repeat(kPwlRepeatForever), Point(0, "1"), EndRepeat()}, 1,
       "The times of a PWL REPEAT FOREVER loop do not advance, so the loop would never end.\n"},
      {"forever without points", {Point(1, "0"), Repeat(kPwlRepeatForever), EndRepeat()}, 1,
       "The times of a PWL REPEAT FOREVER loop do not advance, so the loop would never end.\n"},
      {"forever scaled to nothing", {Repeat(kPwlRepeatForever), Point(1, "1"), EndRepeat()}, 0,
       "The times of a PWL REPEAT FOREVER loop do not advance, so the loop would never end.\n"},
      {"forever going backwards", {Repeat(kPwlRepeatForever), Point(-1, "1"), EndRepeat()}, 1,
       "The times of a PWL REPEAT FOREVER loop do not advance, so the loop would never end.\n"},
      {"end without repeat", {Point(0, "0"), EndRepeat()}, 1, "ENDREPEAT without its REPEAT in a PWL.\n"},
      {"value not a number", {Point(0, "0"), Point(1, "volts")}, 1, "The PWL value 'volts' is not a number.\n"},
      {"counted loops too deep",
       {Repeat(2000000000), Repeat(2000000000), EndRepeat(), EndRepeat()}, 1,
       "The PWL repeats expand to too many points or loop passes.\n"},
  };
  for (const Case& c : cases) {
    PwlWaveform pwl;
    pwl.pwlEntries = c.entries;
    pwl.timeScale = c.timeScale;
    pwl.pointTimes = {7};  // kept when the expansion fails
    pwl.pointValues = {8};
    // The sink keeps the messages of earlier cases, so each case is measured against the count
    // before it. The ASSERT that follows also guarantees that back() has an element.
    const size_t shown = sink.Messages().size();
    EXPECT_EQ(ExpandPwlRepeats(pwl, 10, nullptr), kErrorReported) << c.name;
    ASSERT_EQ(sink.Messages().size(), shown + 1) << c.name;
    EXPECT_EQ(sink.Messages().back().text, c.message) << c.name;
    EXPECT_EQ(pwl.pointTimes, std::vector<double>{7}) << c.name;
  }
}

TEST_F(SourceWaveformsTest, PwlValues) {
  PwlWaveform pwl;
  pwl.pointTimes = {1, 2, 4};
  pwl.pointValues = {10, 20, 0};
  // Outside the points the end values are held: 10 before time 1 and 0 after time 4. Between them
  // the value is linear, so t = 3 is halfway from 20 to 0, giving 10.
  for (const TimedValue& v : std::vector<TimedValue>{{0, 10}, {1, 10}, {1.5, 15}, {2, 20}, {3, 10}, {5, 0}}) {
    double value = -1;
    EXPECT_EQ(PwlWaveValue(pwl, v.t, value, nullptr), kOk);
    EXPECT_EQ(value, v.expected) << v.t;
  }
  double value = -1;
  EXPECT_EQ(PwlWaveValue(PwlWaveform{}, 1, value, nullptr), kOk);
  EXPECT_EQ(value, 0);

  // Times that go backwards fail when the evaluation reaches them, with the value 0.
  pwl.pointTimes = {1, 3, 2};
  // Time 2 lies between the first two points, 1 and 3, so the search stops before it meets the
  // backward step to the third.
  EXPECT_EQ(PwlWaveValue(pwl, 2, value, nullptr), kOk);
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_EQ(PwlWaveValue(pwl, 3.5, value, nullptr), kErrorReported);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Time must be in ascending order.\n"});
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].caption_kind, "Error");

  SourceWaveform source;
  source.waveKind = kWavePwl;
  source.pwl = pwl;
  // The failure code of the PWL evaluation comes through the general entry point as well.
  EXPECT_EQ(WaveformValue(source, 3.5, false, value), kErrorReported);
}

TEST_F(SourceWaveformsTest, Breakpoints) {
  // Corners of PULSE(1 5 2u 1u 2u 3u 10u): 2u 3u 6u 8u, then every 10u.
  const SourceWaveform pulse = Wave(kWavePulse, {1, 5, 2e-6, 1e-6, 2e-6, 3e-6, 10e-6});
  std::vector<double> corners;
  // Each corner found is the start of the next search, so the result must lie strictly after the
  // given time; a corner returned twice would shift the rest of the list.
  for (double t = 0; corners.size() < 8;) {
    t = NextWaveformBreakpoint(pulse, t);
    corners.push_back(t);
  }
  const std::vector<double> expected = {2e-6, 3e-6, 6e-6, 8e-6, 12e-6, 13e-6, 16e-6, 18e-6};
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(corners[k], expected[k], 1e-15) << k;
  EXPECT_EQ(NextWaveformBreakpoint(Wave(kWavePulse, {0, 1, 0, 0, 0, 1, 0}), 0), kNoBreakpoint);

  const Params pul = {0, 5, 1e-7, 1.1e-7, 5e-7, 5.1e-7, 1e-6};
  EXPECT_NEAR(NextPulModelBreakpoint(pul, 0), 1e-7, 1e-20);
  // From P4, the last corner of a period, the next one is P1 + P5 = 1.1e-6. The period end at 1e-6
  // is no corner of its own.
  EXPECT_NEAR(NextPulModelBreakpoint(pul, 5.1e-7), 1.1e-6, 1e-20);

  EXPECT_EQ(NextWaveformBreakpoint(Wave(kWaveSin, {0, 1, 1e3, 2e-3, 0, 0}), 0), 2e-3);
  // TD is the sole breakpoint of a sine, so a search that starts on it finds nothing more.
  EXPECT_EQ(NextWaveformBreakpoint(Wave(kWaveSin, {0, 1, 1e3, 2e-3, 0, 0}), 2e-3), kNoBreakpoint);
  const SourceWaveform exp = Wave(kWaveExp, {0, 1, 1e-6, 1e-6, 3e-6, 1e-6});
  EXPECT_EQ(NextWaveformBreakpoint(exp, 0), 1e-6);
  EXPECT_EQ(NextWaveformBreakpoint(exp, 1e-6), 3e-6);
  SourceWaveform pwl;
  pwl.waveKind = kWavePwl;
  pwl.pwl.pointTimes = {0, 1, 2};
  pwl.pwl.pointValues = {0, 1, 0};
  EXPECT_EQ(NextWaveformBreakpoint(pwl, 0.5), 1);
  EXPECT_EQ(NextWaveformBreakpoint(pwl, 2), kNoBreakpoint);
}

TEST_F(SourceWaveformsTest, StepLimitsSkipZeroFrequencies) {
  // The limit is a tenth of the period: 1 / 1e6 / 10 = 1e-7.
  EXPECT_DOUBLE_EQ(WaveformStepLimit(Wave(kWaveSin, {0, 1, 1e6, 0, 0, 0})), 1e-7);
  EXPECT_EQ(WaveformStepLimit(Wave(kWaveSin, {0, 1, 0, 0, 0, 0})), kNoSourceStepLimit);
  // With both SFFM frequencies set, the 1e6 carrier decides. In the next check the carrier is 0,
  // so the 1e3 signal frequency gives 1e-4 instead of a division by zero.
  EXPECT_DOUBLE_EQ(WaveformStepLimit(Wave(kWaveSffm, {0, 1, 1e6, 2, 1e3})), 1e-7);
  EXPECT_DOUBLE_EQ(WaveformStepLimit(Wave(kWaveSffm, {0, 1, 0, 2, 1e3})), 1e-4);
  EXPECT_EQ(WaveformStepLimit(Wave(kWavePulse, {0, 1, 0, 0, 0, 1, 0})), kNoSourceStepLimit);
  EXPECT_DOUBLE_EQ(SinModelStepLimit(Params{1e3, 1, 0, 0, 0, 0, 0}), 1e-4);
  EXPECT_EQ(SinModelStepLimit(Params{0, 1, 0, 0, 0, 0, 0}), kNoSourceStepLimit);
}

TEST_F(SourceWaveformsTest, MissingParametersGetTransientDefaults) {
  SourceWaveform pulse = Wave(kWavePulse, {0, 5, 0, 0, 0, 0, 0});
  // lastGivenParam is an index, not a count: 1 means that V1 and V2 were given and everything from
  // TD on is to be filled in.
  pulse.lastGivenParam = 1;
  FillWaveformDefaults(pulse, 1e-3, 1e-5);
  // The arrays are compared exactly, so the period is written as the same sum, TR + PW + TF,
  // rather than as a rounded literal.
  EXPECT_EQ(pulse.params, (Params{0, 5, 1e-5, 1e-5, 1e-5, 1e-3, 1e-5 + 1e-3 + 1e-5}));

  SourceWaveform given = Wave(kWavePulse, {0, 5, 1, 2, 3, 4, 5});
  given.lastGivenParam = 6;
  FillWaveformDefaults(given, 1e-3, 1e-5);
  EXPECT_EQ(given.params, (Params{0, 5, 1, 2, 3, 4, 9}));  // PER raised to TR+PW+TF

  SourceWaveform sine = Wave(kWaveSin, {0, 1, 0, 0, 0, 0});
  sine.lastGivenParam = 1;
  FillWaveformDefaults(sine, 1e-3, 1e-5);
  EXPECT_DOUBLE_EQ(sine.params[2], 1e3);
  // The call above stored 1e3 here, so the field is cleared to make it count as unfilled again.
  sine.params[2] = 0;
  FillWaveformDefaults(sine, 0, 0);  // a zero stop time leaves the frequency 0
  EXPECT_EQ(sine.params[2], 0);

  SourceWaveform exp = Wave(kWaveExp, {0, 1, 0, 0, 0, 0});
  exp.lastGivenParam = 2;  // TD1 given
  exp.params[2] = 4e-5;
  FillWaveformDefaults(exp, 1e-3, 1e-5);
  // TD2 follows the given TD1 by one step, 4e-5 + 1e-5, instead of taking a fixed default.
  EXPECT_EQ(exp.params, (Params{0, 1, 4e-5, 1e-5, 4e-5 + 1e-5, 1e-5, 0}));

  SourceWaveform sffm = Wave(kWaveSffm, {0, 1, 0, 0, 0});
  sffm.lastGivenParam = 1;
  FillWaveformDefaults(sffm, 1e-3, 1e-5);
  // Both frequencies default to one cycle over the run, 1 / 1e-3.
  EXPECT_DOUBLE_EQ(sffm.params[2], 1e3);
  EXPECT_DOUBLE_EQ(sffm.params[4], 1e3);
}

TEST_F(SourceWaveformsTest, UserSourceRowsInterpolate) {
  UserSourceRows rows;
  EXPECT_EQ(InterpolateUserSource(rows, 1).re, 0);
  // The repeated x makes a jump. At x = 2 the earlier row {3, 1} applies, while x = 3 interpolates
  // from the later one: halfway between {7, 7} and {11, 3} is {9, 5}. Outside 1 to 4 the end rows
  // are held.
  rows.xValues = {1, 2, 2, 4};
  rows.rowValues = {{1, -1}, {3, 1}, {7, 7}, {11, 3}};
  struct Case {
    double x;
    double re;
    double im;
  };
  for (const Case& c : {Case{0, 1, -1}, Case{1, 1, -1}, Case{1.5, 2, 0}, Case{2, 3, 1}, Case{3, 9, 5},
                        Case{4, 11, 3}, Case{9, 11, 3}}) {
    const Complex z = InterpolateUserSource(rows, c.x);
    EXPECT_EQ(z.re, c.re) << c.x;
    EXPECT_EQ(z.im, c.im) << c.x;
  }
}

TEST(SourceWaveKeywordsTest, TableRows) {
  // An ASSERT, because the indexing below is valid only if the table has all five rows.
  ASSERT_EQ(kSourceWaveKeywords.size(), 5u);
  EXPECT_STREQ(kSourceWaveKeywords[0].name, "PULSE");
  EXPECT_EQ(kSourceWaveKeywords[0].paramCount, 7);
  EXPECT_EQ(kSourceWaveKeywords[3].kind, kWavePwl);
  // PWL takes a list of points instead of a fixed set of parameters, and its row carries -1 as the
  // count.
  EXPECT_EQ(kSourceWaveKeywords[3].paramCount, -1);
  EXPECT_EQ(kSourceWaveKeywords[4].paramCount, 5);
}

}  // namespace
