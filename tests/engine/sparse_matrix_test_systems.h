// Test systems for the sparse matrix: entries stamped by external index, a loader that clears and
// stamps through the kept element addresses as a load pass does, and a dense LU with partial
// pivoting as the reference solution.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/sparse_matrix.h"

namespace sparse_test {

using Complex = std::complex<double>;

struct Entry {
  int row;
  int column;
  Complex value;
};

// A system of equations 1..size by external index, with the element addresses once reserved.
struct System {
  int size = 0;
  std::vector<Entry> entries;
  std::vector<double*> addresses;

  void Reserve(SparseMatrix& matrix) {
    addresses.clear();
    for (const Entry& entry : entries)
      addresses.push_back(matrix.GetElement(entry.row, entry.column));
  }
  // Clears the matrix and adds every entry through its address (entries may repeat a position).
  void Load(SparseMatrix& matrix) const {
    matrix.Clear();
    for (size_t i = 0; i < entries.size(); ++i) {
      addresses[i][0] += entries[i].value.real();
      addresses[i][1] += entries[i].value.imag();
    }
  }
  std::vector<Complex> Dense() const {
    std::vector<Complex> dense(static_cast<size_t>(size * size));
    for (const Entry& entry : entries) {
      dense[static_cast<size_t>((entry.row - 1) * size + entry.column - 1)] += entry.value;
    }
    return dense;
  }
};

// Solves the dense system a x = b (row-major, n by n) by LU with partial pivoting.
inline std::vector<Complex> DenseSolve(std::vector<Complex> a, std::vector<Complex> b, int n) {
  auto at = [&](int r, int c) -> Complex& { return a[static_cast<size_t>(r * n + c)]; };
  for (int k = 0; k < n; ++k) {
    int pivot_row = k;
    for (int r = k + 1; r < n; ++r) {
      if (std::abs(at(r, k)) > std::abs(at(pivot_row, k))) pivot_row = r;
    }
    for (int c = 0; c < n; ++c) std::swap(at(k, c), at(pivot_row, c));
    std::swap(b[static_cast<size_t>(k)], b[static_cast<size_t>(pivot_row)]);
    for (int r = k + 1; r < n; ++r) {
      Complex factor = at(r, k) / at(k, k);
      for (int c = k; c < n; ++c) at(r, c) -= factor * at(k, c);
      b[static_cast<size_t>(r)] -= factor * b[static_cast<size_t>(k)];
    }
  }
  for (int k = n - 1; k >= 0; --k) {
    Complex sum = b[static_cast<size_t>(k)];
    for (int c = k + 1; c < n; ++c) sum -= at(k, c) * b[static_cast<size_t>(c)];
    b[static_cast<size_t>(k)] = sum / at(k, k);
  }
  return b;
}

// A random sparse system: every diagonal (made dominant, so the system is well conditioned),
// plus off-diagonal entries with the given probability. Complex values when complex is set.
// With shuffle_rows the rows are permuted, so most pivots lie off the diagonal.
inline System RandomSystem(int size, double density, uint32_t seed, bool complex,
                           bool shuffle_rows = false) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  auto random_value = [&] { return Complex(value(generator), complex ? value(generator) : 0.0); };
  System system;
  system.size = size;
  std::vector<double> row_weight(static_cast<size_t>(size) + 1, 0.0);
  for (int row = 1; row <= size; ++row) {
    for (int column = 1; column <= size; ++column) {
      if (row == column || chance(generator) >= density) continue;
      Complex v = random_value();
      system.entries.push_back({row, column, v});
      row_weight[static_cast<size_t>(row)] += std::abs(v);
    }
  }
  for (int row = 1; row <= size; ++row) {
    double sign = chance(generator) < 0.5 ? -1.0 : 1.0;
    system.entries.push_back(
        {row, row, sign * (row_weight[static_cast<size_t>(row)] + 0.5 + chance(generator))});
  }
  if (shuffle_rows) {
    std::vector<int> row_of(static_cast<size_t>(size) + 1);
    for (int row = 0; row <= size; ++row) row_of[static_cast<size_t>(row)] = row;
    std::shuffle(row_of.begin() + 1, row_of.end(), generator);
    for (Entry& entry : system.entries) entry.row = row_of[static_cast<size_t>(entry.row)];
  }
  // Reserve in a shuffled order, as devices would, so internal numbering differs from external.
  std::shuffle(system.entries.begin(), system.entries.end(), generator);
  return system;
}

// The same structure with fresh random values, each scaled by 0.5 to 1.5 (the dominant entry of
// each row stays dominant).
inline System WithNewValues(const System& system, uint32_t seed, bool complex) {
  System changed = system;
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> scale(0.5, 1.5);
  std::uniform_real_distribution<double> turn(-0.3, 0.3);
  for (Entry& entry : changed.entries) {
    entry.value *=
        complex ? std::polar(scale(generator), turn(generator)) : Complex(scale(generator));
  }
  return changed;
}

// Right-hand side and solution vectors by external index (entry 0 unused).
inline std::vector<double> RealVector(const std::vector<Complex>& values) {
  std::vector<double> vector(values.size() + 1, 0.0);
  for (size_t i = 0; i < values.size(); ++i) vector[i + 1] = values[i].real();
  return vector;
}

inline std::vector<double> ComplexVector(const std::vector<Complex>& values) {
  std::vector<double> vector(2 * (values.size() + 1), 0.0);
  for (size_t i = 0; i < values.size(); ++i) {
    vector[2 * (i + 1)] = values[i].real();
    vector[2 * (i + 1) + 1] = values[i].imag();
  }
  return vector;
}

inline std::vector<Complex> RandomRightHandSide(int size, uint32_t seed, bool complex) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<Complex> b(static_cast<size_t>(size));
  for (Complex& entry : b) entry = Complex(value(generator), complex ? value(generator) : 0.0);
  return b;
}

// The largest difference between a solution vector (by external index) and the reference,
// relative to the reference's largest entry.
inline double RelativeError(const std::vector<double>& solution,
                            const std::vector<Complex>& reference, bool complex) {
  double largest = 0.0;
  double worst = 0.0;
  for (size_t i = 0; i < reference.size(); ++i) {
    Complex got = complex ? Complex(solution[2 * (i + 1)], solution[2 * (i + 1) + 1])
                          : Complex(solution[i + 1], 0.0);
    worst = std::max(worst, std::abs(got - reference[i]));
    largest = std::max(largest, std::abs(reference[i]));
  }
  return worst / std::max(largest, 1e-300);
}

}  // namespace sparse_test
