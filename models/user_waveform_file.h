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

// Reads the waveform whose Label is `label` and whose MainX is `x_name` (both compared without
// regard to case) from the file at `path` into `rows`, which are replaced only when the read
// succeeds. Returns:
//   0             the rows were read; a file that ends before its declared count after more than
//                 two points warns "Found %d data points out of %d." and keeps the points read;
//   kErrorReported after a message naming `owner` and the file: the waveform is not in the file,
//                 a data line is not a list of numbers, or the file has an old layout that has
//                 to be converted first;
//   another code  for the caller to show with the file's name: the file cannot be read, its
//                 header is not a user file's (5355), it ends too early, memory ran out (15002).
int ReadUserFileWaveform(const std::string& path, std::string_view label, std::string_view x_name,
                         const MessageComponent* owner, UserSourceRows& rows);
