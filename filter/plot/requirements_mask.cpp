/*
 * Builds the polygon a gain curve must stay in from the pass and stop bands of the filter's
 * specification, and wraps it as a plot object. RequirementsMaskPoints derives three levels (top,
 * low, stop) and the band edges, then walks the outline once around; AddSpecificationMask adds the
 * object only if that walk gave points.
 */
#include "filter/plot/requirements_mask.h"

#include <cmath>
#include <utility>

#include "filter/filter_data.h"

namespace {

constexpr int32_t kAcPlot = 2;         // the AC analysis kind + 1
constexpr uint16_t kMaskLocked = 0x10;  // the object word's lock bit

// A point is x, its side, y, its side. Side 0 means the number counts; with another side the
// coordinate is that plot edge and its number is just 0.
CPointPoly MaskAt(double x, double y) { return {x, 0, y, 0}; }
CPointPoly MaskLeftAt(double y) { return {0, kMaskSideLow, y, 0}; }
CPointPoly MaskRightAt(double y) { return {0, kMaskSideHigh, y, 0}; }
CPointPoly MaskLeftBottom() { return {0, kMaskSideLow, 0, kMaskSideLow}; }
CPointPoly MaskRightBottom() { return {0, kMaskSideHigh, 0, kMaskSideLow}; }
CPointPoly MaskBottom(double x) { return {x, 0, 0, kMaskSideLow}; }

}  // namespace

std::vector<CPointPoly> RequirementsMaskPoints(const CFilter& filter) {
  const FilterSpec& s = filter.Spec;
  // The type is checked first because it then indexes Mode.
  if (s.Type < kFilterLowPass || s.Type > kFilterNotch || s.Mode[static_cast<size_t>(s.Type)] != 1) return {};
  // A gain of 0 or less has no logarithm and counts as 0 dB.
  const double g = s.ResultGain > 0 ? 20 * std::log10(s.ResultGain) : 0.0;
  const bool ripplesUp =
      (s.Response == kResponseChebyshev || s.Response == kResponseElliptic) && filter.Order % 2 == 0;
  std::vector<CPointPoly> points;
  if (s.Type == kFilterLowPass || s.Type == kFilterHighPass) {
    const PassStopMode1Spec& m = s.Type == kFilterLowPass ? s.LowPassMode1 : s.HighPassMode1;
    // With a gain of 0 dB, a ripple of 3 and an attenuation of 40, the levels top, low and stop
    // are 0, -3 and -40; for an even order that ripples upward they are 3, 0 and -37.
    const double top = ripplesUp ? g + m.PassbandRipple : g;
    const double low = top - m.PassbandRipple;
    const double stop = top - m.StopbandAtten;
    if (s.Type == kFilterLowPass) {
      // Along the top to the stopband edge, down to the stop level and out to the right, then back
      // along the bottom and up at the passband edge. Between the two edges the gain is bounded
      // only from above.
      points = {MaskLeftAt(top), MaskAt(m.Stopband, top), MaskAt(m.Stopband, stop), MaskRightAt(stop),
                MaskRightBottom(), MaskBottom(m.Passband), MaskAt(m.Passband, low), MaskLeftAt(low)};
    } else {
      points = {MaskLeftAt(stop), MaskAt(m.Stopband, stop), MaskAt(m.Stopband, top), MaskRightAt(top),
                MaskRightAt(low), MaskAt(m.Passband, low), MaskBottom(m.Passband), MaskLeftBottom()};
    }
  } else {
    const BandMode1Spec& m = s.Type == kFilterBandpass ? s.BandPassMode1 : s.NotchMode1;
    const double top = ripplesUp ? g + m.PassbandRipple : g;
    const double low = top - m.PassbandRipple;
    const double stop = top - m.StopbandAtten;
    // Both bands are widths around the centre: centre 1000, stopband 400 and passband 100 give s1
    // = 800, s2 = 1200, p1 = 950 and p2 = 1050.
    const double s1 = m.CenterFreq - m.Stopband / 2;
    const double s2 = m.CenterFreq + m.Stopband / 2;
    const double p1 = m.CenterFreq - m.Passband / 2;
    const double p2 = m.CenterFreq + m.Passband / 2;
    if (s.Type == kFilterBandpass) {
      points = {MaskLeftAt(stop), MaskAt(s1, stop), MaskAt(s1, top),   MaskAt(s2, top), MaskAt(s2, stop), MaskRightAt(stop),
                MaskRightBottom(), MaskBottom(p2),  MaskAt(p2, low),   MaskAt(p1, low), MaskBottom(p1),   MaskLeftBottom()};
    } else {
      // For a notch the passband is the outer width, so p1 lies left of s1 and p2 right of s2.
      points = {MaskLeftAt(top),  MaskAt(s1, top),  MaskAt(s1, stop), MaskAt(s2, stop), MaskAt(s2, top), MaskRightAt(top),
                MaskRightAt(low), MaskAt(p2, low),  MaskBottom(p2),   MaskBottom(p1),   MaskAt(p1, low), MaskLeftAt(low)};
    }
  }
  points.push_back(points.front());
  return points;
}

void AddSpecificationMask(const CFilter& filter, std::vector<PlotObject>& objects) {
  if (filter.PlotGain == 0) return;
  PlotObject mask;
  mask.points = RequirementsMaskPoints(filter);
  if (mask.points.empty()) return;
  mask.kindWord = kPlotPolygon | kMaskLocked;
  mask.analysis = kAcPlot;
  mask.graph1 = 0;
  mask.graph2 = 0;
  mask.layer = 1;
  mask.state = 0;
  mask.fillColor = kRequirementsMaskFillSlot;
  mask.lineColor = kRequirementsMaskLineSlot;
  mask.firstPointRepeated = true;
  objects.push_back(std::move(mask));
}
