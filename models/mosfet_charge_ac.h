#pragma once
// The small-signal stamp of a four-terminal MOSFET charge model, shared by the BSIM levels: the
// imaginary parts the intrinsic capacitances, the overlap capacitances and the bulk junctions'
// capacitances add between the inner gate, bulk, drain and source at one frequency.
#include "models/ac_device_stamp.h"

// The bias-dependent capacitances of one evaluation, already swapped for the inverse mode:
// cXYb is the derivative of terminal X's charge with respect to terminal Y's voltage.
struct MosfetChargeCapacitances {
  double cggb = 0.0, cgdb = 0.0, cgsb = 0.0;
  double cbgb = 0.0, cbdb = 0.0, cbsb = 0.0;
  double cdgb = 0.0, cddb = 0.0, cdsb = 0.0;
  double cgso = 0.0, cgdo = 0.0, cgbo = 0.0;  // overlaps
  double capbd = 0.0, capbs = 0.0;            // bulk junctions
};

// The stamp's roles of the inner terminals.
struct MosfetInnerRoles {
  int gate = 0, bulk = 0, drain = 0, source = 0;
};

// Adds omega times the capacitances, times the multiplier m, to the stamp's imaginary parts.
void StampMosfetChargesAc(AcDeviceStamp& s, const MosfetInnerRoles& roles, const MosfetChargeCapacitances& c,
                          double omega, double m);
