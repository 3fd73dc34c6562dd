// The response the filter designer plots: the ideal transfer function the last design wrote into
// its define texts (the low-pass prototype LP, or the type's transform HP, BP, BR or AP, each a
// product of stage terms in U = S/(2 pi F)), evaluated over a logarithmic frequency sweep as
// gain in dB, phase in degrees (unwrapped from point to point) and group delay in seconds.
#pragma once

#include <string>
#include <vector>

class CFilter;

struct FilterResponseSweep {
  std::vector<double> frequency;  // Hz
  std::vector<double> gain;       // dB (empty when not asked for)
  std::vector<double> phase;      // degrees (empty when not asked for)
  std::vector<double> delay;      // seconds (empty when not asked for)
  double fmin = 0;
  double fmax = 0;
  double ratio = 1;  // between neighbouring frequencies
};

// What to compute.
struct FilterResponseRequest {
  int points = 500;
  bool gain = true;
  bool phase = false;
  bool delay = false;
};

// The response as one expression of S: the type's define text (LP for a low-pass design, the
// transform otherwise) with U replaced by its definition, upper case. Empty when the design left
// no such texts.
std::string FilterResponseExpression(const CFilter& filter);

// Sweeps the response from fmin to fmax of FilterPlotFrequencyRange in `points` steps (at least
// 2). A point whose value cannot be evaluated, or whose magnitude is 0, takes the gain of its
// neighbour before it (after it for the first point); its phase comes from 1 + j1. 0, or 15055
// without a message when there is no response to evaluate (no design, or a text that does not
// compile); `out` then holds no points.
int SweepFilterResponse(const CFilter& filter, const FilterResponseRequest& request, FilterResponseSweep& out);
