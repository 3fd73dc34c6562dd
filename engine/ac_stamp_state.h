// What the small-signal stamps of an AC or noise analysis share: the angular frequency of the
// point, the pass flags, the list of matrix elements the first pass recorded, and the complex
// right-hand side and solution. The engine state of a run holds one; nothing of it is
// program-wide.
//
// The first pass of the stamps records, call by call, the element each AddAcMatrixReal or
// AddAcMatrixImag call reaches (engine/ac_stamps.h). Every later pass makes the same calls in the
// same order and takes the elements from the record without looking them up. The transposed
// (adjoint) stamps of the noise analysis reach other elements, so they keep a record of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/sparse_matrix.h"
#include "expr/expr_functions_noise.h"

// The noise sources of one frequency point, one term a source, filled afresh at each point.
using NoiseSourceTable = std::vector<NoiseSourceTerm>;

struct AcStampState {
  // The angular frequency of the point, 2 pi f. The first pass runs at 1000.
  double omega = 1000.0;
  // Set while the noise analysis stamps the transposed (adjoint) system: every stamp at (row,
  // column) lands at (column, row), and the excitation is a unit current at the output pair.
  bool transposed = false;
  // The output node pair of the adjoint excitation (0 for ground).
  int outputPlus = 0;
  int outputMinus = 0;
  // While transposed, the magnitude of the phasor of the source whose nodes are the noise input
  // pair (either order); the independent sources' stamps set it.
  int noiseInputPlus = 0;
  int noiseInputMinus = 0;
  double noiseInputGain = 0.0;

  // The elements in the order of the first pass's calls, one record for the plain stamps and one
  // for the transposed ones; `recorded` is set when the record's first pass ended.
  struct ElementRecord {
    std::vector<ElementValue*> elements;
    bool recorded = false;
    // Where each kind's calls begin and end in the record, by device list row.
    std::array<size_t, kDeviceListCount> kindBegin{};
    std::array<size_t, kDeviceListCount> kindEnd{};
  };
  ElementRecord records[2];
  // The position of the pass under way in its record.
  size_t cursor = 0;

  // Set by the AC run for its frequency points: the passes then stamp the part of the system
  // the frequency does not change once, at omega = 1, have the matrix keep it, and restore it at
  // every later point with the imaginary parts times omega (engine/ac_device_passes.h).
  bool keepFixedStamps = false;
  // The pass under way: every stamp; or only the fixed entries (the kinds and devices whose
  // entries are real and fixed, or imaginary and omega times a fixed value); or only the rest.
  enum class Pass : uint8_t { kAll, kFixed, kVarying };
  Pass pass = Pass::kAll;
  // While set, the stamp calls move the cursor and write nothing: a device the pass leaves out.
  bool writesOff = false;
  // How each kind's stamps followed the frequency when the fixed entries were stamped, by device
  // list row.
  std::array<AcFrequencyUse, kDeviceListCount> kindUse{};
  // What the calls of a left-out device reach.
  ElementValue discard{0.0, 0.0};
  std::array<ElementValue*, 4> discardElements{};

  // Complex vectors, indexed by unknown: the real and imaginary part of unknown i at 2i and
  // 2i + 1 (unknown 0 is ground and is never read).
  std::vector<double> rightHandSide;
  std::vector<double> solution;
  // The AC excitation that the adjoint pass moved out of the right-hand side.
  std::vector<double> excitation;

  // The frequency of the point in Hz (the noise sources' flicker terms read it).
  double frequency = 0.0;
  // Set when a waveform expression of the analysis uses ONOISE or INOISE: the solves are then
  // done on the transposed system and the noise sources collected at every point.
  bool noiseOn = false;
  // The noise sources of every device at the current frequency (engine/noise_sources.h).
  NoiseSourceTable noiseSources;
  // Set when a source could not be added to the table (memory ran out); the collection fails.
  bool noiseTableFailed = false;
};
