/*
 * Gathers a device's complex admittance as real and imaginary entries indexed by terminal role,
 * then uses the one list twice. Stamp adds it to the AC matrix, and TerminalCurrent multiplies it
 * by the solved voltages. Roles become nodes only in those two methods, so all entries must be
 * added before either runs, and the object must live until the currents are read.
 */
#include "models/ac_device_stamp.h"

#include <cassert>

#include "core/error_codes.h"

AcDeviceStamp::AcDeviceStamp(std::initializer_list<int> nodes) {
  assert(nodes.size() <= kMaxRoles);
  size_t i = 0;
  // A node's position in the list becomes its role number; roles past the end of the list keep
  // node 0.
  for (const int node : nodes) nodes_[i++] = node;
}

void AcDeviceStamp::Add(int row, int column, double value, bool imaginary) {
  assert(count_ < kMaxEntries);
  if (count_ < kMaxEntries) entries_[count_++] = {row, column, value, imaginary};
}

void AcDeviceStamp::Real(int row, int column, double value) { Add(row, column, value, false); }

void AcDeviceStamp::Imag(int row, int column, double value) { Add(row, column, value, true); }

void AcDeviceStamp::Conductance(int a, int b, double g) {
  Real(a, a, g);
  Real(b, b, g);
  Real(a, b, -g);
  Real(b, a, -g);
}

void AcDeviceStamp::Susceptance(int a, int b, double susceptance) {
  Imag(a, a, susceptance);
  Imag(b, b, susceptance);
  Imag(a, b, -susceptance);
  Imag(b, a, -susceptance);
}

void AcDeviceStamp::Transconductance(int out_plus, int out_minus, int control_plus, int control_minus,
                                     double g) {
  Real(out_plus, control_plus, g);
  Real(out_minus, control_minus, g);
  Real(out_plus, control_minus, -g);
  Real(out_minus, control_plus, -g);
}

int AcDeviceStamp::Stamp(EngineState& state) const {
  for (size_t i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    const int row = nodes_[static_cast<size_t>(e.row)];
    const int column = nodes_[static_cast<size_t>(e.column)];
    const int result = e.imaginary ? AddAcMatrixImag(state, row, column, e.value)
                                   : AddAcMatrixReal(state, row, column, e.value);
    // An error ends the loop at once, and entries already added stay in the matrix.
    if (result != kOk) return result;
  }
  return kOk;
}

AcValue AcDeviceStamp::TerminalCurrent(const EngineState& state, int outer, int inner) const {
  // With both roles on one node the inner rows carry the terminal's current too; with separate
  // nodes they are left out.
  const bool shared = nodes_[static_cast<size_t>(outer)] == nodes_[static_cast<size_t>(inner)];
  AcValue sum;
  for (size_t i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (e.row != outer && !(shared && e.row == inner)) continue;
    const AcValue v = AcSolutionValue(state, nodes_[static_cast<size_t>(e.column)]);
    // (real entry) g * v, (imaginary entry) j b * v.
    if (e.imaginary) {
      // Multiplying by j turns the voltage a quarter turn: b = 2 and v = 3 + 4j add -8 + 6j.
      sum.real -= e.value * v.imaginary;
      sum.imaginary += e.value * v.real;
    } else {
      sum.real += e.value * v.real;
      sum.imaginary += e.value * v.imaginary;
    }
  }
  return sum;
}
