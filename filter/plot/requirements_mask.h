// The requirements mask of the designer's response plot: the region the gain of a filter designed
// from its pass and stop bands must stay in, as one closed polygon in the gain plot's units (Hz,
// dB): between the top and the top less the ripple across the passband, below the top in the
// transition bands, and below the top less the attenuation across the stopbands. A coordinate may
// instead stand for the plot's left or right edge, or its bottom, so the mask reaches the edges at
// any zoom. The designer's response plot and the analysis plot of a generated filter circuit show
// the same mask.
#pragma once

#include <vector>

#include "plots/plot_object.h"

class CFilter;

// The sides a polygon point's coordinate may stand for.
constexpr int kMaskSideLow = 1;   // the left edge (x) or the bottom (y)
constexpr int kMaskSideHigh = 2;  // the right edge (x)

// The mask's points, the last a copy of the first: 9 for a low-pass or high-pass filter, 13 for a
// bandpass or notch filter; none for the delay type or a filter whose order is given (mode 2).
// The top of the passband is the gain plus the ripple for an even-order Chebyshev or Elliptic
// response (whose passband ripples up from the gain), else the gain.
std::vector<CPointPoly> RequirementsMaskPoints(const CFilter& filter);

// The mask's colours: a light green inside, a green outline.
constexpr uint8_t kRequirementsMaskFillSlot = 40;
constexpr uint8_t kRequirementsMaskLineSlot = 10;

// Adds the mask to the objects of an AC plot: a closed, locked polygon on the gain curve (graph
// 0), drawn behind the curves. Nothing when the filter has no mask or its gain is not plotted.
void AddSpecificationMask(const CFilter& filter, std::vector<PlotObject>& objects);
