// Saving plotted waveforms into user waveform files (.USR), the files that user-file sources
// and the WaveformX and WaveformY functions read (models/user_waveform_file.h has the layout).
// A waveform saved under a label the file already holds replaces it: the old section goes, the
// label moves to the end of the menu and the new section is appended. Deleting a waveform
// leaves the header, the menu comments and the other waveforms. The file is written beside
// itself under a private name and renamed over the old one only when everything was written,
// so a failed save leaves the file as it was.
#pragma once

#include <string>
#include <vector>

class AnalysisData;

// One waveform of a user file: the main column (time, frequency, sweep value) with X and Y,
// real and imaginary parts (the imaginary ones for a Complex waveform only).
struct UserWaveform {
  std::string label;
  std::string mainX;   // "T", "F" or "V(<sweep source>)"
  std::string labelX;  // the X expression
  std::string labelY;  // the Y expression
  bool complex = false;
  std::vector<double> main;
  std::vector<double> xRe, xIm, yRe, yIm;
};

// The waveform of a graph in one run of the analysis data (graph and run counted from 0), with
// the main column named for the analysis kind. False when the graph or the run has no points.
bool UserWaveformFromGraph(AnalysisData& data, int graph, int run, const std::string& mainX, const std::string& label,
                           UserWaveform& waveform);

// Saves the waveform into the file (created when missing). 0, 5355 when the file is not a user
// file of the present layout (an older one must be converted first; nothing is written), or the
// file error.
int SaveWaveformToUserFile(const std::string& path, const UserWaveform& waveform);

// Removes the waveform of that label from the file. 0, 5355 or the file error.
int DeleteWaveformFromUserFile(const std::string& path, const std::string& label);

// The labels a user file lists (its "WaveformMenu" values, in file order). 0; 5355 when the
// file's first line is not "[Main]"; or the file error (a missing file: kErrorFileNotFound).
int ListUserFileWaveforms(const std::string& path, std::vector<std::string>& labels);

// The user waveform files of the data directory (names ending ".USR", in any case), sorted by
// name without regard to case; the names without their folder.
std::vector<std::string> UserFileNames();

// The items of the expression menus' WaveFormX and WaveFormY popups for one waveform of a file:
// WaveformX("file","label") and WaveformY("file","label"), the file named without its extension.
std::string UserWaveformCallText(bool x, const std::string& file_name, const std::string& label);

// The "[Waveform]" section of a waveform with its data lines ("%.10G" numbers), CR LF ended.
std::string WriteUserWaveform(const UserWaveform& waveform);
