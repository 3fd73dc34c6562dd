// The conductances of a MOSFET channel taken as the slopes of its drain current itself: levels 2
// and 3 use them, because their published conductances leave out part of the current's slope
// beyond saturation (through the saturation voltage's and the modulated length's own dependence
// on the terminal voltages), which can keep Newton iterations from settling.
#pragma once

#include <cmath>

#include "models/mosfet.h"

// Sets c.gm, c.gds and c.gmbs from central differences of `current(vgs, vds, vbs)`, with steps
// of 1e-7 relative to each voltage. With `one_sided_at_small_vds`, gds at a vds within two steps
// of zero is a forward difference, since the current's equations end at vds = 0.
template <class Current>
void SetSlopeConductances(MosChannel& c, const Current& current, double vgs, double vds, double vbs,
                          bool one_sided_at_small_vds) {
  const double hg = 1e-7 * (1.0 + std::fabs(vgs));
  const double hd = 1e-7 * (1.0 + std::fabs(vds));
  const double hb = 1e-7 * (1.0 + std::fabs(vbs));
  c.gm = (current(vgs + hg, vds, vbs) - current(vgs - hg, vds, vbs)) / (2.0 * hg);
  if (one_sided_at_small_vds && vds <= 2.0 * hd) {
    c.gds = (current(vgs, vds + hd, vbs) - c.cdrain) / hd;
  } else {
    c.gds = (current(vgs, vds + hd, vbs) - current(vgs, vds - hd, vbs)) / (2.0 * hd);
  }
  c.gmbs = (current(vgs, vds, vbs + hb) - current(vgs, vds, vbs - hb)) / (2.0 * hb);
}
