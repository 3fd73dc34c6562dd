// The numeric output file of an analysis: a text file beside the circuit (amp.cir gives amp.TNO,
// amp.ANO or amp.DNO) with a title, the analysis limits and options, the model warnings of the
// build and the operating-point report, then at the end of each run the tables of the waveforms
// marked for output. A file that ends up empty is deleted when the analysis ends.
#pragma once

#include <string>
#include <vector>

#include "core/text_stream.h"
#include "core/title_text.h"

struct AnalysisKindSetup;
struct ModelStatement;
struct ModelWarning;

// The numeric output file name of a circuit file for an analysis kind.
std::string NumericOutputFileName(const std::string& circuitPath, int analysisKind);

// What the header of an analysis says besides its limits: the names of the DC sweep methods.
struct NumericOutputHeader {
  int analysisKind = 0;
  const AnalysisKindSetup* setup = nullptr;
  const char* dcVariable1Method = "Auto";
  const char* dcVariable2Method = "None";
};

class NumericOutputFile {
 public:
  // Opens the file of the circuit for writing; 0 or the stream's error (the stream is closed).
  int Open(const std::string& circuitPath, int analysisKind);
  // Opens the file of that name for writing, as Open does.
  int OpenFile(const std::string& path);
  bool IsOpen() const { return stream_.mode() == kStreamWrite; }
  CIO& Stream() { return stream_; }
  const std::string& Path() const { return path_; }

  // Tables are written only while this is set (the run's waveform rows ask for output).
  bool tables = false;

  // The title block, the limits and options and the model warnings (the first run of an
  // analysis). A stream error found first clears the tables flag. 0 or the stream's error.
  int WriteHeader(const TitleText& title, const std::string& circuitName, int lineWidth,
                  const NumericOutputHeader& header, const std::vector<ModelWarning>& warnings,
                  const std::vector<ModelStatement>& statements);
  // The line that starts every later run: its temperature legend centred.
  void WriteRunLine(const std::string& temperatureLegend, int lineWidth);

  // Closes the file (saving what was written); an empty file is deleted. 0 or the close error.
  int Close();

 private:
  CIO stream_;
  std::string path_;
};

// The limit and option lines of an analysis (part of the header).
void WriteAnalysisLimits(CIO& out, const NumericOutputHeader& header);
// The model warnings of the build: unknown and duplicated parameters and unknown options.
void WriteModelWarnings(CIO& out, const std::vector<ModelWarning>& warnings,
                        const std::vector<ModelStatement>& statements);
// The temperature warnings of the runs (a junction or surface potential that went negative at a
// device temperature), one line per model and a closing advice; nothing when there are none.
void WriteModelTemperatureWarnings(CIO& out, const std::vector<ModelWarning>& warnings,
                                   const std::vector<ModelStatement>& statements);
