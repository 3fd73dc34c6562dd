// Reading one waveform of a user waveform file (.USR) into the rows of a user-file source.
//
// The file is sectioned key=value text (core/key_value_file.h):
//
//   [Main]
//   FileType=USR
//   Version=2.00
//   Program=Quanterel
//
//   [Menu]
//   ;... six comment lines naming the formats
//   WaveformMenu=<label>          one per waveform
//
//   [Waveform]                    one section per waveform
//   Label=<label>
//   MainX=T                       T (transient), F (AC) or V(<sweep source>) (DC)
//   LabelX=<x expression>
//   LabelY=<y expression>
//   Format=Simple                 Simple, Complex, SimpleNoX or ComplexNoX
//   Data Point Count=<n>
//   <n data lines>
//
// The data lines hold comma-separated numbers: Simple "main,x,y", Complex "main,xr,xi,yr,yi",
// SimpleNoX "main,y" and ComplexNoX "main,yr,yi". A source keeps the main value and the
// (real, imaginary) Y value of each line.
#pragma once

#include <string>
#include <string_view>

#include "models/source_waveforms.h"

class MessageComponent;

// The main column a transient run reads.
constexpr std::string_view kUserFileTransientX = "T";
// The main column an AC run reads.
constexpr std::string_view kUserFileAcX = "F";

// The version of the layout read here (2.00).
constexpr int kUserFileVersion = 0x20000;

// The full path of a user file: the extension becomes USR and a bare name is found in the data
// directory (or the folders the program searches for data files).
std::string UserFilePath(std::string_view file_name);

// The time span of the transient run that reads a user file. The oldest layout keeps no times:
// its points are spread evenly over the span when the file is converted.
struct UserFileTimeSpan {
  double start = 0.0;
  double end = 0.0;
};

// What ConvertOldUserFile gives for a file of the oldest layout when no span is known.
constexpr int kErrorOldestUserFileNeedsRun = -2;

// Converts a file of one of the two older layouts in place into the present one:
//   "Version=1", then one field a line: the point count, the waveform count, and per waveform
//   its label and per point a time line and a value line;
//   the oldest: the point count, or already the first value when the line holds a "." (then
//   256 points), and one value a line, one waveform "Label vs T" whose times are spread over
//   `span` (null: kErrorOldestUserFileNeedsRun, nothing written).
// A count below 1 counts as 256; values may carry engineering suffixes. Each waveform becomes a
// Simple one of MainX T with time, time and value on its lines. The file is replaced only when
// the whole of it was read and the new one written. 0, 5355 (not an older user file), 15007 (it
// ends too early), 15002, or the file error.
int ConvertOldUserFile(const std::string& path, const UserFileTimeSpan* span);

// Whether the file begins as one of the two older layouts (and so is converted before use).
bool IsOlderUserFile(const std::string& path);

// Reads the waveform whose Label is `label` and whose MainX is `x_name` (both compared without
// regard to case) from the file at `path` into `rows`, which are replaced only when the read
// succeeds. Returns:
//   0             the rows were read; a file that ends before its declared count after more than
//                 two points warns "Found %d data points out of %d." and keeps the points read;
//   kErrorReported after a message naming `owner` and the file: the waveform is not in the file,
//                 or a data line is not a list of numbers; also when the file has an older
//                 layout and the user does not want it converted (asked "File must be converted
//                 to use..."), or its oldest layout cannot be converted without `span`;
//   another code  for the caller to show with the file's name: the file cannot be read, its
//                 header is not a user file's (5355), it ends too early, memory ran out (15002).
int ReadUserFileWaveform(const std::string& path, std::string_view label, std::string_view x_name,
                         const MessageComponent* owner, UserSourceRows& rows,
                         const UserFileTimeSpan* span = nullptr);
