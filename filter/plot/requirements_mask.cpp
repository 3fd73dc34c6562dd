#include "filter/plot/requirements_mask.h"

#include <cmath>

#include "filter/filter_data.h"

namespace {

PlotPolygonPoint MaskAt(double x, double y) { return {x, 0, y, 0}; }
PlotPolygonPoint MaskLeftAt(double y) { return {0, kMaskSideLow, y, 0}; }
PlotPolygonPoint MaskRightAt(double y) { return {0, kMaskSideHigh, y, 0}; }
PlotPolygonPoint MaskLeftBottom() { return {0, kMaskSideLow, 0, kMaskSideLow}; }
PlotPolygonPoint MaskRightBottom() { return {0, kMaskSideHigh, 0, kMaskSideLow}; }
PlotPolygonPoint MaskBottom(double x) { return {x, 0, 0, kMaskSideLow}; }

}  // namespace

std::vector<PlotPolygonPoint> RequirementsMaskPoints(const CFilter& filter) {
  const FilterSpec& s = filter.Spec;
  if (s.Type < kFilterLowPass || s.Type > kFilterNotch || s.Mode[static_cast<size_t>(s.Type)] != 1) return {};
  const double g = s.ResultGain > 0 ? 20 * std::log10(s.ResultGain) : 0.0;
  const bool ripplesUp =
      (s.Response == kResponseChebyshev || s.Response == kResponseElliptic) && filter.Order % 2 == 0;
  std::vector<PlotPolygonPoint> points;
  if (s.Type == kFilterLowPass || s.Type == kFilterHighPass) {
    const PassStopMode1Spec& m = s.Type == kFilterLowPass ? s.LowPassMode1 : s.HighPassMode1;
    const double top = ripplesUp ? g + m.PassbandRipple : g;
    const double low = top - m.PassbandRipple;
    const double stop = top - m.StopbandAtten;
    if (s.Type == kFilterLowPass) {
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
    const double s1 = m.CenterFreq - m.Stopband / 2;
    const double s2 = m.CenterFreq + m.Stopband / 2;
    const double p1 = m.CenterFreq - m.Passband / 2;
    const double p2 = m.CenterFreq + m.Passband / 2;
    if (s.Type == kFilterBandpass) {
      points = {MaskLeftAt(stop), MaskAt(s1, stop), MaskAt(s1, top),   MaskAt(s2, top), MaskAt(s2, stop), MaskRightAt(stop),
                MaskRightBottom(), MaskBottom(p2),  MaskAt(p2, low),   MaskAt(p1, low), MaskBottom(p1),   MaskLeftBottom()};
    } else {
      points = {MaskLeftAt(top),  MaskAt(s1, top),  MaskAt(s1, stop), MaskAt(s2, stop), MaskAt(s2, top), MaskRightAt(top),
                MaskRightAt(low), MaskAt(p2, low),  MaskBottom(p2),   MaskBottom(p1),   MaskAt(p1, low), MaskLeftAt(low)};
    }
  }
  points.push_back(points.front());
  return points;
}
