/*
 * Pins down the filter design helpers: the component value checks with the messages they send, the
 * biquad gain, the stage count and the number format of polynomial texts.
 */
#include "filter/filter_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "filter/filter_data.h"

TEST(FilterChecksTest, ChecksRefuseWithTheirMessages) {
  RecordingMessageSink sink;
  ResetMessageRoutes();
  ProgramMessageRoutes().sink = &sink;
  CFilter filter;
  EXPECT_EQ(CheckKhnGain(filter, kCircuitKhn, 0.5), 0);
  EXPECT_EQ(CheckKhnGain(filter, kCircuitKhn, 0.4999), 15055);
  EXPECT_EQ(CheckKhnGain(filter, kCircuitMfb, 0.1), 0);
  EXPECT_EQ(CheckResistorRatio(filter, 0.5), 0);
  EXPECT_EQ(CheckResistorRatio(filter, 0), 15055);
  EXPECT_EQ(CheckResistorRatio(filter, 1), 15055);
  EXPECT_EQ(CheckPositiveResistor(filter, 1e-9), 0);
  EXPECT_EQ(CheckPositiveResistor(filter, 0), 15055);
  // The route holds a pointer to the local sink, so it is cleared before the ASSERT below can
  // return early.
  ResetMessageRoutes();
  ASSERT_EQ(sink.Messages().size(), 4u);
  // Every refusal returns 15055, so only the recorded ids tell the gain check's message from the
  // resistor check's.
  EXPECT_EQ(sink.Messages()[0].message_id, 13636);
  EXPECT_EQ(sink.Messages()[3].message_id, 13646);
}

TEST(FilterChecksTest, BiquadMagnitude) {
  EXPECT_DOUBLE_EQ(BiquadMagnitude(0, 3, 1, -6), 0.5);
  const double f = 1 / (2 * std::numbers::pi);
  // Here w = 1, so s = j: the numerator s^2 + 0 has magnitude 1 and the denominator s^2 + 0.3s + 4
  // becomes 3 + 0.3j.
  EXPECT_NEAR(BiquadMagnitude(f, 0, 0.3, 4), 1 / std::sqrt(9 + 0.09), 1e-12);
}

TEST(FilterChecksTest, StageCountAddsTheFirstOrderStageOfOddLowAndHighPass) {
  CFilter filter;
  filter.Order = 5;
  filter.SectionCount = 2;
  int odd = 0;
  int low_high = 0;
  EXPECT_EQ(FilterStageCount(filter, &odd, &low_high), 3);
  EXPECT_EQ(odd, 1);
  EXPECT_EQ(low_high, 1);
  filter.Spec.Type = kFilterBandpass;
  // Order is still the odd 5, yet a band-pass adds no first-order stage: 5 sections give 5.
  filter.SectionCount = 5;
  EXPECT_EQ(FilterStageCount(filter), 5);
}

TEST(FilterChecksTest, PolynomialNumbersUseTheFilterFormat) {
  CFilter filter;
  EXPECT_EQ(FormatPolyNumber(filter, 2), "2");
  EXPECT_EQ(FormatPolyNumber(filter, 1.41421356), "1.4142");
}
