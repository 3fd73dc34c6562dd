// Waveforms imported into plot expressions from files: IMPORT(file,name) reads the column "name"
// of a numeric text file (a numeric output file of an earlier run, for one), WaveformX("file",
// "label") and WaveformY("file","label") the X or Y values of a waveform of a user waveform file.
// The calls are cut out of the expression text, each described by an import record; before a
// run each record is filled from its file; at each point of the run it is interpolated at the
// main variable (time, frequency or sweep value), and the expression uses that value where the
// function's name stands.
//
// An import file is read line by line, each line upper-cased:
//   - a block header: a line that holds TEMPERATURE (or else TEMP), "=" and the temperature of
//     the run, and that matches the run (a stepped run's step values, a later run's CASE);
//   - a column line (the header or a later line): the main column's name and the wanted name,
//     each where a blank-separated word begins; their word positions are the two columns;
//   - optionally a units line, its first non-blank character "(": the parenthesised text under
//     a column's name scales it (an engineering suffix: (US) 1e-6, (MV) 1e-3, (MEGV) 1e6);
//   - data lines: the first non-blank character a digit and no "(": blank- or tab-separated
//     numbers. The first other line after data started ends the block.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "core/real_complex_math.h"

// The expression opcodes of the three functions.
constexpr int kImportFunction = 42;
constexpr int kWaveformXFunction = 551;
constexpr int kWaveformYFunction = 552;

// Messages of the import.
constexpr int kImportExpectingId = 11900;          // "%EExpecting '%s'."
constexpr int kImportBeingWrittenId = 12001;       // "%ECan't read from import file while it is being written to."
constexpr int kImportNeedsFId = 12002;             // "%Eimport must have F in AC."
constexpr int kImportIllegalId = 12003;            // "%EIllegal import expression."
constexpr int kImportNeedsTId = 12005;             // "%EImport must have T in Transient."
constexpr int kImportMissingOpenId = 12007;        // "%EMissing '('."
constexpr int kImportCannotOpenId = 12008;         // "%ECan't open import input file '%s'."
constexpr int kImportNotFoundId = 12009;           // "%ECouldn't find import waveform '%s' vs. '%s' or bad data in file '%s'."
constexpr int kImportNoBlockId = 12010;            // "%ECouldn't find %s in import waveform '%s'\nin file '%s'."
constexpr int kImportMissingCloseId = 13582;       // "%EMissing ')'."

struct ImportPoint {
  double main = 0.0;
  double re = 0.0;
  double im = 0.0;
};

struct ImportRecord {
  std::string fileName;
  std::string name;  // the column (IMPORT) or the waveform label (WaveformX, WaveformY)
  int function = kImportFunction;
  std::vector<ImportPoint> points;
  int searchIndex = 0;
  double lastX = 0.0;
  bool ascending = true;
  double mainFactor = 1.0;
  double valueFactor = 1.0;
  Complex result{};
};

// Where the earliest call of the three begins ("IMPORT(", "WAVEFORMX(", "WAVEFORMY(", without
// regard to case; with `parenthesis` false the names alone); npos when there is none.
size_t FindImportCall(std::string_view text, bool parenthesis);

// Cuts the calls out of the expression text: each leaves its function's name followed by a blank,
// and gives a record (file name and name, quotes removed and trimmed). Returns 0, or the id of
// the message that refuses the text (`argument` holds what the message names). A text without
// calls gives no records.
int ParseImportCalls(std::string& text, std::vector<ImportRecord>& records, std::string& argument);

// What a block header must match: the run's temperature, and the step values of the enabled
// stepping entries (names upper case, values as "%g" writes them) or, without stepping, the run
// number.
struct ImportRunMatch {
  double temperature = 27.0;
  bool stepping = false;
  std::vector<std::pair<std::string, double>> steps;
  int runNumber = 1;
  // A numeric output file gives its first run's table no header line (later runs have one): with
  // this set, a table before the file's first header line is the first run's block.
  bool unheadedFirstBlock = false;
};

// Whether an upper-cased header line matches the run.
bool ImportBlockMatchesRun(std::string_view line, const ImportRunMatch& match);

// Reads the record's column against the main column (any of `mainNames`) from the text of an
// import file. 0, kImportNotFoundId (a block matched but gave no data) or kImportNoBlockId (no
// block matched). A digital record takes the state of the letter a field begins with, at full
// strength.
int ReadImportColumns(std::istream& in, const std::vector<std::string>& mainNames, const ImportRunMatch& match,
                      bool digital, ImportRecord& record);

// The record's value at x, linearly interpolated (a digital record holds each state until the
// next point), continuing the search from the previous value.
void InterpolateImportedData(ImportRecord& record, double x, bool digital);
