// The small-signal admittance of one semiconductor device, built entry by entry over the device's
// terminal roles (outer and inner nodes), then stamped through the AC building blocks and read
// back for the complex terminal currents. The entries a device adds depend on its configuration
// only (which series resistances it has), never on the values, so every pass of the stamps makes
// the same calls.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "engine/ac_stamps.h"

class EngineState;

class AcDeviceStamp {
 public:
  // `nodes` gives the node of each terminal role (role i at nodes[i]).
  explicit AcDeviceStamp(std::initializer_list<int> nodes);

  // One real or imaginary entry at (row role, column role).
  void Real(int row, int column, double value);
  void Imag(int row, int column, double value);
  // Conductance g (real) or susceptance b (imaginary) between roles a and b.
  void Conductance(int a, int b, double g);
  void Susceptance(int a, int b, double susceptance);
  // Real transconductance g from the control pair into the output pair.
  void Transconductance(int out_plus, int out_minus, int control_plus, int control_minus, double g);

  // Stamps every entry in the order added. Returns 0 or the building blocks' error.
  int Stamp(EngineState& state) const;
  // The complex current the device draws from the node of `outer` through that terminal: the sum
  // of the admittance rows of `outer` times the solution, together with the rows of `inner` when
  // the two roles share a node (a terminal without series resistance).
  AcValue TerminalCurrent(const EngineState& state, int outer, int inner) const;

 private:
  struct Entry {
    int row = 0;
    int column = 0;
    double value = 0.0;
    bool imaginary = false;
  };
  static constexpr size_t kMaxRoles = 9;
  static constexpr size_t kMaxEntries = 128;
  void Add(int row, int column, double value, bool imaginary);

  std::array<int, kMaxRoles> nodes_{};
  std::array<Entry, kMaxEntries> entries_{};
  size_t count_ = 0;
};
