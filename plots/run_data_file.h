// The run-data file of an analysis: every accepted point of its runs, saved as one record of
// doubles per point, so that a later analysis of the same circuit can replay the points instead
// of solving them (the plot, the cursors and the numeric output then work as after a simulated
// run). A record holds the independent variable, the point's mode, the solution vector, the
// digital node states, the integration states and the devices' values, in an order fixed by the
// netlist (plots/run_data_record.h), so writer and reader of one netlist always agree.
//
// The file: a 36-byte header (the library header with the tag "TSA", "ASA" or "DSA" and version
// 0x60000, then the content word, the number of unknowns and the noise word, little-endian
// int32s), then the records, R doubles each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/binary_file.h"
#include "engine/analysis_limits.h"  // the run-data modes of the option word

// Content words: voltages and currents only, or the complete state.
constexpr int32_t kRunDataVoltagesCurrents = 1;
constexpr int32_t kRunDataComplete = 2;

constexpr int32_t kRunDataVersion = 0x60000;
constexpr int64_t kRunDataHeaderSize = 36;

// Messages of the retrieve.
constexpr int kRunDataObsolete = 5360;
constexpr int kRunDataVoltagesOnly = 5361;
constexpr int kRunDataCutShort = 5362;

// The file of an analysis kind (0 T, 1 A, 2 D): the circuit's path with its extension replaced
// by the letter and "SA"; for a circuit that is not a schematic the last "." of the path first
// becomes "_" (amp.ckt gives amp_ckt.TSA).
std::string RunDataFileName(std::string_view circuit_path, bool schematic, int analysis_kind);

// Whether the saved run no longer fits its circuit: the limits changed since it was saved, or
// the circuit file is newer than the run-data file. A circuit file that does not exist gives
// false.
bool RunDataIsStale(const std::string& circuit_path, const std::string& run_data_path, bool limits_changed);

// What a run-data file's header says.
struct RunDataHeader {
  int32_t version = 0;
  int32_t content = 0;
  int32_t unknowns = 0;
  int32_t noise = 0;
};

// The file while an analysis saves to it or replays it.
class RunDataFile {
 public:
  RunDataFile() = default;
  ~RunDataFile();
  RunDataFile(const RunDataFile&) = delete;
  RunDataFile& operator=(const RunDataFile&) = delete;

  // Creates the file and writes its header. The content of the new file becomes `header`'s.
  // Returns 0 or the file error (not shown).
  int Create(const std::string& path, int analysis_kind, const RunDataHeader& header, size_t record_doubles);
  // Opens a saved file for a replay and checks it against what the present netlist expects:
  // its tag, version, unknowns and noise word, its content (a transient or DC replay needs the
  // complete state), and that its size after the header is a whole number of records of
  // `record_doubles` doubles. Every failure is shown (with the file's path where the file
  // itself is at fault) and gives 15055; `probe` keeps the stale-file messages quiet.
  int Open(const std::string& path, int analysis_kind, const RunDataHeader& expected, size_t record_doubles,
           bool probe);

  // Appends one record. A short write closes the file, which is then no longer used, and
  // returns the system's error for it (16000 plus the C library's number).
  int Append(std::span<const double> record);
  // Reads the next record; sets `end` (and returns 0) when no record is left.
  int ReadNext(std::span<double> record, bool& end);

  // Completes a save (the new file replaces any old one only now) or ends a replay; 0 or the
  // file error of a save that could not be completed.
  int Close();

  bool IsOpen() const { return file_.stream() != nullptr; }
  const std::string& Path() const { return path_; }
  int32_t Content() const { return content_; }
  int64_t RecordCount() const { return record_count_; }
  int64_t NextRecord() const { return next_record_; }

 private:
  CIOBase file_;
  std::string path_;
  size_t record_doubles_ = 0;
  int32_t content_ = 0;
  int64_t record_count_ = 0;
  int64_t next_record_ = 0;
  bool writing_ = false;
};
