/*
 * Turns a charge model's capacitances into imaginary admittances among the inner terminals,
 * working out the gate, drain and source columns first and the bulk column from them.
 */
#include "models/mosfet_charge_ac.h"

void StampMosfetChargesAc(AcDeviceStamp& s, const MosfetInnerRoles& roles, const MosfetChargeCapacitances& c,
                          double omega, double m) {
  // An overlap adds to both diagonals and subtracts from both cross terms: cgdo = 2 at omega = 1
  // puts +2 in xcggb and xcddb, -2 here and in xcgdb.
  const double xcdgb = (c.cdgb - c.cgdo) * omega;
  const double xcddb = (c.cddb + c.capbd + c.cgdo) * omega;
  const double xcdsb = c.cdsb * omega;
  // The source takes minus the sum of the gate, bulk and drain charges, so each column sums to
  // zero.
  const double xcsgb = -(c.cggb + c.cbgb + c.cdgb + c.cgso) * omega;
  const double xcsdb = -(c.cgdb + c.cbdb + c.cddb) * omega;
  const double xcssb = (c.capbs + c.cgso - (c.cgsb + c.cbsb + c.cdsb)) * omega;
  const double xcggb = (c.cggb + c.cgdo + c.cgso + c.cgbo) * omega;
  const double xcgdb = (c.cgdb - c.cgdo) * omega;
  const double xcgsb = (c.cgsb - c.cgso) * omega;
  const double xcbgb = (c.cbgb - c.cgbo) * omega;
  const double xcbdb = (c.cbdb - c.capbd) * omega;
  const double xcbsb = (c.cbsb - c.capbs) * omega;
  const int g = roles.gate, b = roles.bulk, d = roles.drain, sr = roles.source;
  s.Imag(g, g, m * xcggb);
  // Bulk-column entries negate the sum of their row's other three, so equal voltages on all four
  // terminals drive no current.
  s.Imag(b, b, -m * (xcbgb + xcbdb + xcbsb));
  s.Imag(d, d, m * xcddb);
  s.Imag(sr, sr, m * xcssb);
  s.Imag(g, b, -m * (xcggb + xcgdb + xcgsb));
  s.Imag(g, d, m * xcgdb);
  s.Imag(g, sr, m * xcgsb);
  s.Imag(b, g, m * xcbgb);
  s.Imag(b, d, m * xcbdb);
  s.Imag(b, sr, m * xcbsb);
  s.Imag(d, g, m * xcdgb);
  s.Imag(d, b, -m * (xcdgb + xcddb + xcdsb));
  s.Imag(d, sr, m * xcdsb);
  s.Imag(sr, g, m * xcsgb);
  s.Imag(sr, b, -m * (xcsgb + xcsdb + xcssb));
  s.Imag(sr, d, m * xcsdb);
}
