/*
 * Runs DesignFilter on active and passive specifications and checks the order, part values and
 * messages that result. A run returns 0 for a design and 15055 for a refusal, and a refusal that
 * is not quiet leaves a message in the fixture's sink_. The sink collects over a whole test, so
 * the order of the calls decides which message sits at which index. The last two tests sweep
 * types, responses and circuits for that same contract.
 */
#include "filter/filter_design.h"

#include <gtest/gtest.h>

#include <cmath>

#include "filter/design_state.h"
#include "filter/filter_data.h"
#include "tests/filter/active_filter_fixture.h"

namespace {

using FilterDesignTest = ActiveFilterTest;

}  // namespace

// A delay filter of Tow-Thomas all-pass sections: each section (R1 = Q / (L0 C1), R2 = R1 / Q)
// delays DC by 2 / (Q L0); the cascade must delay DC by the wanted Delay, for odd orders too.
TEST_F(FilterDesignTest, DelayFilterDelaysDcByTheWantedDelay) {
  for (int order : {4, 5, 6}) {
    CFilter filter;
    SetActiveFilterDefaults(filter);
    filter.Spec.Type = kFilterDelay;
    filter.Spec.Response = kResponseBessel;
    // The sums below hold for Tow-Thomas sections, and the defaults would leave MFB in these
    // slots.
    for (int& c : filter.Spec.StageCircuit[kFilterDelay][kResponseBessel]) c = kCircuitTowThomas;
    filter.Spec.DelayMode2.Order = order;
    filter.Spec.DelayMode2.Delay = 0.002;
    ASSERT_EQ(DesignFilter(filter, 0), 0) << order;
    double delay = 0;
    // Orders 4, 5 and 6 give 2, 2 and 3 sections by integer division; for order 5 the two sections
    // alone must reach the full delay.
    for (int i = 1; i <= order / 2; ++i) {
      const auto& v = filter.StageValues;
      // Stages count from 1. Since R2 = R1 / Q = 1 / (L0 C1), the ratio of the resistors gives Q,
      // and R2 with C1 gives L0.
      const double Q = v[kRowR1][i] / v[kRowR2][i];
      const double L0 = 1 / (v[kRowR2][i] * v[kRowC1][i]);
      delay += 2 / (Q * L0);
    }
    EXPECT_NEAR(delay / 0.002, 1.0, 1e-9) << order;
  }
}

TEST_F(FilterDesignTest, DesignRunOrderEstimatesAndRefusals) {
  CFilter& filter = filter_;
  ASSERT_EQ(DesignFilter(filter, 0), 0);
  // With a half-power passband edge the estimate is log10(10^2 - 1) / (2 log10(2)) = 3.3, rounded
  // up to 4.
  EXPECT_EQ(filter.Order, 4);  // Butterworth 1000/2000 Hz, 20 dB

  filter.Spec.Response = kResponseChebyshev;
  filter.Spec.LowPassMode1 = {0, 1, 1000, 40, 1500};
  ASSERT_EQ(DesignFilter(filter, 0), 0);
  // For 1 dB ripple and 40 dB at 1.5 times the passband edge, acosh(sqrt(9999 / 0.2589)) /
  // acosh(1.5) = 5.97 / 0.96 = 6.2, rounded up to 7.
  EXPECT_EQ(filter.Order, 7);

  filter.Spec.Response = kResponseElliptic;
  ASSERT_EQ(DesignFilter(filter, 0), 0);
  EXPECT_EQ(filter.Order, 5);

  // From here each call has one cause for refusal: the setting behind it is put right before the
  // next call, so the three messages match the three calls in order.
  filter.Spec.Mode[kFilterLowPass] = 2;
  filter.Spec.LowHighMode2.Order = 33;
  EXPECT_EQ(DesignFilter(filter, 0), 15055);
  filter.Spec.LowHighMode2.Order = 4;
  filter.Spec.ImpedanceScaleFactor = 0;
  EXPECT_EQ(DesignFilter(filter, 0), 15055);
  filter.Spec.ImpedanceScaleFactor = 1;
  EXPECT_EQ(DesignFilter(filter, 1), 15055);  // no schematic windows to build the circuit in
  ASSERT_EQ(sink_.Messages().size(), 3u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 13631);
  EXPECT_EQ(sink_.Messages()[1].message_id, 31032);
  EXPECT_EQ(sink_.Messages()[2].message_id, 31036);
}

TEST_F(FilterDesignTest, ModeTwoSpecifications) {
  filter_.Spec.Mode[kFilterLowPass] = 2;
  filter_.Spec.LowHighMode2.Order = 1;
  ASSERT_EQ(DesignFilter(filter_, 0), 0);
  EXPECT_EQ(filter_.Order, 2);

  filter_.Spec.Response = kResponseInverseChebyshev;
  ASSERT_EQ(DesignFilter(filter_, 0), 0);
  EXPECT_DOUBLE_EQ(filter_.Spec.ResultFrequency, 1500);
  EXPECT_DOUBLE_EQ(DesignFrequency, 1500);

  filter_.Spec.Response = kResponseBessel;
  filter_.Spec.LowHighMode2.Order = 11;
  EXPECT_EQ(DesignFilter(filter_, 0), 15055);
  // Orders 10 and 11 sit on either side of the Bessel limit, which has its own message, 13632.
  filter_.Spec.LowHighMode2.Order = 10;
  EXPECT_EQ(DesignFilter(filter_, 0), 0);

  filter_.Spec.Type = kFilterBandpass;
  filter_.Spec.Mode[kFilterBandpass] = 2;
  ASSERT_EQ(DesignFilter(filter_, 0), 0);
  // Band edges of 950 and 1050 Hz have the geometric mean 998.749 Hz; divided by the 100 Hz width,
  // that gives Q = 9.98749.
  EXPECT_NEAR(filter_.Spec.ResultFrequency, std::sqrt(950.0 * 1050.0), 1e-9);
  EXPECT_NEAR(filter_.Spec.BandNotchMode2.Q, 9.98749, 1e-5);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 13632);
}

TEST_F(FilterDesignTest, PassiveChebyshevDesignsTakeOddOrders) {
  SetPassiveFilterDefaults(filter_);
  filter_.IsActive = 0;
  filter_.Spec.Response = kResponseChebyshev;
  filter_.Spec.Mode[kFilterLowPass] = 2;
  filter_.Spec.LowHighMode2.Order = 4;
  // An even order given by the user is refused, while an estimated one is raised: below, 3.5
  // rounds up to 4 and then goes to 5.
  EXPECT_EQ(DesignFilter(filter_, 0), 15055);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 13650);
  filter_.Spec.Mode[kFilterLowPass] = 1;
  filter_.Spec.LowPassMode1 = {0, 1, 1000, 20, 1600};  // the estimate is 4
  ASSERT_EQ(DesignFilter(filter_, 0), 0);
  EXPECT_EQ(filter_.Order, 5);
  filter_.Spec.SourceLoadResistor = -50;
  EXPECT_EQ(DesignFilter(filter_, 0), 15055);
  EXPECT_EQ(sink_.Messages().back().message_id, 31033);
}

TEST_F(FilterDesignTest, QuietRunSetsTheOrderAndDesignsNothing) {
  filter_.Quiet = 1;
  filter_.Spec.LowPassMode1.Stopband = 500;  // refused, but silently
  EXPECT_EQ(DesignFilter(filter_, 0), 15055);
  filter_.Spec.LowPassMode1.Stopband = 2000;
  ASSERT_EQ(DesignFilter(filter_, 0), 0);
  EXPECT_EQ(filter_.Order, 4);
  EXPECT_EQ(DesignOrder, 4);
  // The resistor is still open although the order is known: a quiet run leaves the stage values
  // alone.
  EXPECT_EQ(filter_.StageValues[kRowR1][1], kOpenResistor);
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(FilterDesignTest, InverseChebyshevBandpassGivesItsFieldsBack) {
  filter_.Spec.Type = kFilterBandpass;
  filter_.Spec.Response = kResponseInverseChebyshev;
  ASSERT_EQ(DesignFilter(filter_, 0), 0);
  // The band fields must read 100 and 200 after the run, and LastGoodSpec must not have caught a
  // working value either.
  EXPECT_EQ(filter_.Spec.BandPassMode1.Passband, 100);
  EXPECT_EQ(filter_.Spec.BandPassMode1.Stopband, 200);
  EXPECT_EQ(filter_.LastGoodSpec.BandPassMode1.Passband, 100);
}

// Every circuit that has a stage template for its type and response designs, or refuses with a
// message; none ends in a floating-point fault.
TEST_F(FilterDesignTest, EveryCircuitDesignsOrRefusesWithAMessage) {
  for (int type = 0; type < kFilterTypeCount; ++type) {
    for (int response = 0; response < kFilterResponseCount; ++response) {
      for (int circuit = 0; circuit <= kCircuitTowThomas2; ++circuit) {
        if (ActiveStageTemplateName(ResponseHasZeros(response), circuit, type)[0] == '*') continue;
        for (int order : {3, 4, 9}) {
          // One filter_ serves the whole sweep, so each pass starts again from the defaults to
          // drop the circuits and orders of the pass before.
          SetActiveFilterDefaults(filter_);
          filter_.Spec.Type = type;
          filter_.Spec.Response = response;
          filter_.Spec.Mode[type] = 2;
          filter_.Spec.LowHighMode2.Order = order;
          filter_.Spec.BandNotchMode2.Order = order;
          filter_.Spec.DelayMode2.Order = order;
          for (int& c : filter_.Spec.StageCircuit[type][response]) c = circuit;
          // The sink keeps its messages from pass to pass; the count taken here shows whether a
          // refusal added exactly one.
          const std::size_t shown = sink_.Messages().size();
          const int result = DesignFilter(filter_, 0);
          EXPECT_TRUE(result == 0 || (result == 15055 && sink_.Messages().size() == shown + 1))
              << "type " << type << " response " << response << " circuit " << circuit
              << " order " << order << " result " << result;
        }
      }
    }
  }
}

TEST_F(FilterDesignTest, EveryPassiveDesignDesignsOrRefusesWithAMessage) {
  for (int type = 0; type < kFilterTypeCount; ++type) {
    for (int response = 0; response < kFilterResponseCount; ++response) {
      // Nothing is skipped here: a passive delay filter has no template name, yet it must still
      // design or refuse with one message.
      for (int circuit : {kPassiveStandard, kPassiveDual}) {
        SetPassiveFilterDefaults(filter_);
        filter_.IsActive = 0;
        filter_.Spec.Type = type;
        filter_.Spec.Response = response;
        filter_.Spec.PassiveCircuit = circuit;
        const std::size_t shown = sink_.Messages().size();
        const int result = DesignFilter(filter_, 0);
        EXPECT_TRUE(result == 0 || (result == 15055 && sink_.Messages().size() == shown + 1))
            << "type " << type << " response " << response << " circuit " << circuit << " result "
            << result;
      }
    }
  }
}
