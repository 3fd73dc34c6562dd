// A schematic circuit as its file holds it, without a window: the circuit itself, the settings of
// its three analyses (limits, waveform rows, stepping, Monte Carlo options), the data of its
// analysis and other plot windows, and the window-side data of the circuit (placements, fonts,
// colours, pane state). The schematic window and its plot views own one; batch runs and tests
// open one from a file alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "circuit/circuit.h"
#include "circuit/part_renaming.h"
#include "circuitfiles/analysis_file_data.h"
#include "circuitfiles/circuit_window_data.h"
#include "circuitfiles/old_circuit_window_data.h"
#include "core/kept_lines.h"
#include "editors/schematic/value_labels.h"
#include "plots/waveform_rows.h"

// File versions: major << 16 | minor (two digits after the point).
constexpr int32_t kCircuitVersion400 = 0x40000;
constexpr int32_t kCircuitVersion500 = 0x50000;
constexpr int32_t kCircuitVersion503 = 0x50003;
constexpr int32_t kCircuitVersion520 = 0x50014;
constexpr int32_t kCircuitVersion600 = 0x60000;

struct CircuitDocument : PartNameReferences {
  CircuitDocument() { circuit.partNameReferences = this; }
  ~CircuitDocument() override { circuit.partNameReferences = nullptr; }
  CircuitDocument(const CircuitDocument&) = delete;
  CircuitDocument& operator=(const CircuitDocument&) = delete;

  // The texts of the analyses and plots that name parts (circuitfiles/document_part_names.cpp).
  void SubstitutePartNames(const std::function<bool(std::string&)>& substitute) override;
  void PartNamesChanged() override { modified = true; }

  Circuit circuit;
  AnalysisSetups analyses;
  AnalysisFileData analysisFile;
  CircuitWindowData windowData;
  // The window-side data of a record-format file (4.00, 5.0x), kept for a 5.03 save.
  OldCircuitWindowData oldWindow;
  // The analysis values shown beside the components after a run, with the user's displacement
  // of each (the "Condition Offsets" section keeps the displacements).
  std::vector<ValueLabel> valueLabels;
  std::string path;                         // the file's path as the user gave it
  int32_t fileVersion = kCircuitVersion600;  // the version the file was read in
  bool modified = false;
  // Keys the reader did not know in the sections a file holds once, written back on save.
  KeptLines kept;
  // Whole sections that were not read (unknown names, sections whose reader is not built),
  // in file order, each with its header line as read; written back at the end of the file.
  std::vector<KeptLines::Section> keptSections;
  // Key lines the reader did not know in the sections of one record each (a component, wire,
  // graphic object, attribute or grid text), by the record, written back with it. Whoever
  // deletes such a record erases its entry.
  std::unordered_map<const void*, std::vector<std::string>> keptRecordLines;
};
