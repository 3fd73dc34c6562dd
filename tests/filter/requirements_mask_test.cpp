// The requirements mask of the designer's response plot: the region a design from pass and stop
// bands must keep its gain in, as the points of one closed polygon.
#include "filter/plot/requirements_mask.h"

#include <gtest/gtest.h>

#include <cmath>

#include "filter/filter_data.h"

namespace {

CPointPoly WantAt(double x, double y) { return {x, 0, y, 0}; }
CPointPoly WantLeft(double y) { return {0, kMaskSideLow, y, 0}; }
CPointPoly WantRight(double y) { return {0, kMaskSideHigh, y, 0}; }
CPointPoly WantBottom(double x) { return {x, 0, 0, kMaskSideLow}; }
CPointPoly WantLeftBottom() { return {0, kMaskSideLow, 0, kMaskSideLow}; }
CPointPoly WantRightBottom() { return {0, kMaskSideHigh, 0, kMaskSideLow}; }

void ExpectPoints(const std::vector<CPointPoly>& got, const std::vector<CPointPoly>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].xSide, want[i].xSide) << i;
    EXPECT_EQ(got[i].ySide, want[i].ySide) << i;
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

}  // namespace

// A low-pass: between the gain and the gain less the ripple up to the passband edge, below the
// gain to the stopband edge, below the attenuation after it; the first point closes it. An even
// Chebyshev ripples up from the gain, so its band lies between the gain and the gain plus the
// ripple.
TEST(RequirementsMaskTest, LowPassAndHighPassMasksFollowTheirBandsAndRipple) {
  CFilter filter;
  SetActiveFilterDefaults(filter);
  filter.Spec.ResultGain = 2;  // 6.0206 dB
  const double g = 20 * std::log10(2.0);
  filter.Spec.LowPassMode1 = {6, 1, 1000, 40, 3000};
  filter.Order = 5;
  ExpectPoints(RequirementsMaskPoints(filter),
               {WantLeft(g), WantAt(3000, g), WantAt(3000, g - 40), WantRight(g - 40), WantRightBottom(), WantBottom(1000), WantAt(1000, g - 1),
                WantLeft(g - 1), WantLeft(g)});
  filter.Spec.Response = kResponseChebyshev;
  filter.Order = 4;
  ExpectPoints(RequirementsMaskPoints(filter),
               {WantLeft(g + 1), WantAt(3000, g + 1), WantAt(3000, g - 39), WantRight(g - 39), WantRightBottom(), WantBottom(1000), WantAt(1000, g),
                WantLeft(g), WantLeft(g + 1)});

  filter.Spec.Type = kFilterHighPass;
  filter.Spec.Response = kResponseButterworth;
  filter.Spec.HighPassMode1 = {6, 1, 3000, 40, 1000};
  ExpectPoints(RequirementsMaskPoints(filter),
               {WantLeft(g - 40), WantAt(1000, g - 40), WantAt(1000, g), WantRight(g), WantRight(g - 1), WantAt(3000, g - 1), WantBottom(3000),
                WantLeftBottom(), WantLeft(g - 40)});
}

// Band filters: the stopband edges lie half the stopband width each side of the centre, the
// passband edges half the passband width; 13 points with the closing one.
TEST(RequirementsMaskTest, BandMasksAndTheFiltersThatHaveNone) {
  CFilter filter;
  SetActiveFilterDefaults(filter);
  filter.Spec.ResultGain = 1;
  filter.Spec.Type = kFilterBandpass;
  filter.Spec.BandPassMode1 = {1000, 0, 1, 100, 30, 400};
  ExpectPoints(RequirementsMaskPoints(filter),
               {WantLeft(-30), WantAt(800, -30), WantAt(800, 0), WantAt(1200, 0), WantAt(1200, -30), WantRight(-30), WantRightBottom(), WantBottom(1050),
                WantAt(1050, -1), WantAt(950, -1), WantBottom(950), WantLeftBottom(), WantLeft(-30)});
  filter.Spec.Type = kFilterNotch;
  filter.Spec.NotchMode1 = {1000, 0, 1, 400, 30, 100};
  ExpectPoints(RequirementsMaskPoints(filter),
               {WantLeft(0), WantAt(950, 0), WantAt(950, -30), WantAt(1050, -30), WantAt(1050, 0), WantRight(0), WantRight(-1), WantAt(1200, -1),
                WantBottom(1200), WantBottom(800), WantAt(800, -1), WantLeft(-1), WantLeft(0)});

  filter.Spec.Mode[kFilterNotch] = 2;
  EXPECT_TRUE(RequirementsMaskPoints(filter).empty());
  filter.Spec.Type = kFilterDelay;
  filter.Spec.Mode[kFilterDelay] = 1;
  EXPECT_TRUE(RequirementsMaskPoints(filter).empty());
}

// Whatever the type, the passband's top is the gain plus the ripple only where the response
// ripples up from the gain: a Chebyshev or elliptic response of even order. Its other responses
// and orders keep the top at the gain; the band below it is one ripple deep either way.
TEST(RequirementsMaskTest, ThePassbandTopFollowsTheResponseAndTheOrder) {
  struct Case {
    int type;
    size_t topPoint;  // a point at the passband's top
    size_t lowPoint;  // a point at its bottom
  };
  const Case cases[] = {{kFilterLowPass, 0, 7}, {kFilterHighPass, 3, 4}, {kFilterBandpass, 2, 8}, {kFilterNotch, 0, 6}};
  CFilter filter;
  SetActiveFilterDefaults(filter);
  filter.Spec.ResultGain = 10;  // 20 dB
  filter.Spec.LowPassMode1.PassbandRipple = 0.5;
  filter.Spec.HighPassMode1.PassbandRipple = 0.5;
  filter.Spec.BandPassMode1.PassbandRipple = 0.5;
  filter.Spec.NotchMode1.PassbandRipple = 0.5;
  for (const Case& c : cases) {
    filter.Spec.Type = c.type;
    for (int response = 0; response < kFilterResponseCount; ++response) {
      for (int order : {4, 5}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " response " << response << " order " << order);
        filter.Spec.Response = response;
        filter.Order = order;
        const bool up = (response == kResponseChebyshev || response == kResponseElliptic) && order % 2 == 0;
        const std::vector<CPointPoly> points = RequirementsMaskPoints(filter);
        ASSERT_EQ(points.size(), c.type <= kFilterHighPass ? 9u : 13u);
        EXPECT_NEAR(points[c.topPoint].y, up ? 20.5 : 20, 1e-12);
        EXPECT_NEAR(points[c.lowPoint].y, up ? 20 : 19.5, 1e-12);
      }
    }
  }
}

// The mask as a plot object: a closed polygon on the AC plot's gain (graph 0), locked and drawn
// behind the curves, in the mask's colours. Nothing when the gain is not plotted, for a design
// of a given order, or for a delay filter.
TEST(RequirementsMaskTest, TheMaskObjectGoesBehindTheGainOfTheAcPlot) {
  CFilter filter;
  SetActiveFilterDefaults(filter);
  filter.Spec.ResultGain = 1;
  filter.Order = 4;
  std::vector<PlotObject> objects(1);  // one the plot had before
  AddSpecificationMask(filter, objects);
  ASSERT_EQ(objects.size(), 2u);
  const PlotObject& mask = objects[1];
  EXPECT_EQ(mask.Kind(), kPlotPolygon);
  EXPECT_EQ(mask.kindWord & 0x10, 0x10);  // locked
  EXPECT_EQ(mask.AnalysisKind(), 1);
  EXPECT_EQ(mask.graph1, 0);
  EXPECT_EQ(mask.layer, 1);
  EXPECT_EQ(mask.fillColor, kRequirementsMaskFillSlot);
  EXPECT_EQ(mask.lineColor, kRequirementsMaskLineSlot);
  EXPECT_TRUE(mask.firstPointRepeated);
  EXPECT_EQ(mask.points, RequirementsMaskPoints(filter));
  EXPECT_EQ(mask.points.front(), mask.points.back());

  filter.PlotGain = 0;
  AddSpecificationMask(filter, objects);
  filter.PlotGain = 1;
  filter.Spec.Mode[kFilterLowPass] = 2;
  AddSpecificationMask(filter, objects);
  filter.Spec.Type = kFilterDelay;
  AddSpecificationMask(filter, objects);
  EXPECT_EQ(objects.size(), 2u);
}
