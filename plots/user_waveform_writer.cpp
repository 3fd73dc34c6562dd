/*
 * Turns plotted points into waveform sections and keeps them in user files, which are plain text.
 * Saving and deleting share one path: the whole file is read into sections, the text is built
 * again from a fixed header, a new menu and the kept sections, and the result replaces the file.
 * UserWaveformFromGraph produces the waveform that a save takes. Nothing is held between calls, so
 * each one works from the file as it is on disk.
 */
#include "plots/user_waveform_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <unistd.h>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/text_edit.h"
#include "core/text_format.h"
#include "plots/analysis_data.h"

namespace {

// Ends inside the [Menu] section, so the WaveformMenu lines must follow it directly. Each rewrite
// uses this text, so other header lines of an existing file are not carried over.
constexpr const char* kUserFileHeader =
    "[Main]\r\nFileType=USR\r\nVersion=2.00\r\nProgram=Quanterel\r\n\r\n[Menu]\r\n"
    ";Simple    = T,X,Y\r\n;SimpleNoX = T,Y\r\n;Complex   = F,Xr,Xi,Yr,Yi\r\n;ComplexNoX= F,Yr,Yi\r\n"
    ";FormatType = Simple | Complex | SimpleNoX | ComplexNoX\r\n;Format=FormatType\r\n";

// One section of a file: its label and its lines as read (without line ends).
struct Section {
  // Stays empty when the section has no Label line.
  std::string label;
  // Starts with "[Waveform]". The others are trimmed, without blank lines and comments, and
  // include the Label line itself.
  std::vector<std::string> lines;
};

// The waveform sections of a user file of the present layout; false when the file is not one.
bool ReadUserFileSections(const std::string& text, std::vector<Section>& sections) {
  std::istringstream in(text);
  std::string line;
  bool first = true;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      std::string head = line;
      Trim(head);
      if (!EqualsNoCase(head, "[Main]")) return false;
      first = false;
      continue;
    }
    std::string trimmed = line;
    Trim(trimmed);
    if (EqualsNoCase(trimmed, "[Waveform]")) {
      sections.emplace_back();
      // Adding a section may move the others in memory, so the pointer is taken again each time.
      current = &sections.back();
      current->lines.push_back("[Waveform]");
      continue;
    }
    if (current == nullptr) continue;  // the header and the menu are written anew
    if (trimmed.empty() || trimmed[0] == ';') continue;
    const size_t equals = trimmed.find('=');
    if (equals != std::string::npos) {
      std::string key = trimmed.substr(0, equals);
      Trim(key);
      // The menu is built again from the section labels, so a menu line found after a section is
      // dropped rather than kept as data.
      if (EqualsNoCase(key, "WaveformMenu")) continue;
      if (EqualsNoCase(key, "Label")) {
        // The split is at the first equals sign, so "Label=a=b" gives the label "a=b".
        current->label = trimmed.substr(equals + 1);
        Trim(current->label);
      }
    }
    current->lines.push_back(trimmed);
  }
  // An empty file has no first line and is refused like one with a wrong header.
  return !first;
}

// Writes the text beside the file under a private name and renames it over the file.
int ReplaceFile(const std::string& path, const std::string& text) {
  // The same folder keeps the rename within one file system, where it replaces the old file in one
  // step. mkstemp writes the unique name over the six X characters in this string.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return kErrorCannotAccess;
  close(fd);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may fail only when it reaches the disk, so it is flushed before the stream is
    // tested.
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary);
      return kErrorCannotAccess;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary);
    return kErrorCannotAccess;
  }
  return kOk;
}

// The file rewritten without the label's waveform, with `added` appended (when given).
int RewriteUserFileWithout(const std::string& path, const std::string& label, const UserWaveform* added) {
  std::vector<Section> sections;
  if (std::filesystem::exists(path)) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kErrorCannotAccess;
    std::stringstream text;
    text << in.rdbuf();
    // Returns before anything is written, so a file that is not understood stays untouched.
    if (!ReadUserFileSections(text.str(), sections)) return kErrorUnrecognisedFileHeader;
  } else if (added == nullptr) {
    return kErrorFileNotFound;
  }
  std::string text = kUserFileHeader;
  for (const Section& section : sections) {
    // The menu and the sections below use the same test and order, so they agree. Saving "b" into
    // a file with A, B and C lists A, C, b.
    if (!EqualsNoCase(section.label, label)) text += "WaveformMenu=" + section.label + "\r\n";
  }
  if (added != nullptr) text += "WaveformMenu=" + added->label + "\r\n";
  for (const Section& section : sections) {
    if (EqualsNoCase(section.label, label)) continue;
    text += "\r\n";
    for (const std::string& line : section.lines) text += line + "\r\n";
  }
  if (added != nullptr) text += "\r\n" + WriteUserWaveform(*added);
  return ReplaceFile(path, text);
}

}  // namespace

// The main column sets the number of rows. A row holds main, X and Y, or for a complex waveform
// main, X real, X imaginary, Y real and Y imaginary. The texts go in as they are, so a line break
// in one would split its line.
std::string WriteUserWaveform(const UserWaveform& w) {
  std::string text = "[Waveform]\r\n";
  text += "Label=" + w.label + "\r\n";
  text += "MainX=" + w.mainX + "\r\n";
  text += "LabelX=" + w.labelX + "\r\n";
  text += "LabelY=" + w.labelY + "\r\n";
  text += std::string("Format=") + (w.complex ? "Complex" : "Simple") + "\r\n";
  text += StrSprintf("Data Point Count=%zu\r\n", w.main.size());
  // A column shorter than the main one is filled up with zeros: with three main values and two X
  // values, the third row gets X = 0.
  const auto at = [](const std::vector<double>& values, size_t i) { return i < values.size() ? values[i] : 0.0; };
  for (size_t i = 0; i < w.main.size(); ++i) {
    if (w.complex) {
      text += StrSprintf("%.10G,%.10G,%.10G,%.10G,%.10G\r\n", w.main[i], at(w.xRe, i), at(w.xIm, i), at(w.yRe, i),
                         at(w.yIm, i));
    } else {
      text += StrSprintf("%.10G,%.10G,%.10G\r\n", w.main[i], at(w.xRe, i), at(w.yRe, i));
    }
  }
  return text;
}

bool UserWaveformFromGraph(AnalysisData& data, int graph, int run, const std::string& mainX, const std::string& label,
                           UserWaveform& waveform) {
  WaveformStore& store = data.Store();
  // The store and the analysis data keep separate graph lists, and both are read below, so the
  // index must fit both. The waveform is left as it was when the function returns false.
  if (graph < 0 || static_cast<size_t>(graph) >= store.Graphs().size() || graph >= static_cast<int>(data.Graphs().size())) {
    return false;
  }
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(graph)];
  if (run < 0 || static_cast<size_t>(run) >= stored.firstIndex.size()) return false;
  const int32_t first = stored.firstIndex[static_cast<size_t>(run)];
  const int32_t last = stored.lastIndex[static_cast<size_t>(run)];
  // Both ends are included: 10 to 12 gives three points and 10 to 10 gives one.
  if (first < 0 || last < first) return false;
  const PlotGraph& g = data.Graphs()[static_cast<size_t>(graph)];
  waveform = UserWaveform();
  waveform.label = label;
  waveform.mainX = mainX;
  waveform.labelX = g.xText;
  waveform.labelY = g.yText;
  // Row 0 is the main column, so a row number of 0 here means the graph has no real Y row and its
  // plain X and Y rows are used.
  waveform.complex = stored.rows[kStoreRowYReal] != 0;
  for (int32_t i = first; i <= last; ++i) {
    waveform.main.push_back(store.GetValue(0, i));
    if (waveform.complex) {
      waveform.xRe.push_back(store.GetValue(stored.rows[kStoreRowXReal], i));
      waveform.xIm.push_back(store.GetValue(stored.rows[kStoreRowXImaginary], i));
      waveform.yRe.push_back(store.GetValue(stored.rows[kStoreRowYReal], i));
      waveform.yIm.push_back(store.GetValue(stored.rows[kStoreRowYImaginary], i));
    } else {
      waveform.xRe.push_back(store.GetValue(stored.rows[kStoreRowX], i));
      waveform.yRe.push_back(store.GetValue(stored.rows[kStoreRowY], i));
    }
  }
  return true;
}

int SaveWaveformToUserFile(const std::string& path, const UserWaveform& waveform) {
  // Passing the waveform's own label removes the section it replaces.
  return RewriteUserFileWithout(path, waveform.label, &waveform);
}

int DeleteWaveformFromUserFile(const std::string& path, const std::string& label) {
  return RewriteUserFileWithout(path, label, nullptr);
}

int ListUserFileWaveforms(const std::string& path, std::vector<std::string>& labels) {
  // Cleared first, and each error returns before a label is added, so the list is empty after a
  // failure.
  labels.clear();
  if (!std::filesystem::exists(path)) return kErrorFileNotFound;
  std::ifstream in(path, std::ios::binary);
  if (!in) return kErrorCannotAccess;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    std::string trimmed = line;
    Trim(trimmed);
    if (first) {
      if (!EqualsNoCase(trimmed, "[Main]")) return kErrorUnrecognisedFileHeader;
      first = false;
      continue;
    }
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos || trimmed[0] == ';') continue;
    std::string key = trimmed.substr(0, equals);
    Trim(key);
    if (!EqualsNoCase(key, "WaveformMenu")) continue;
    std::string label = trimmed.substr(equals + 1);
    Trim(label);
    // A section without a label gets an empty menu line when the file is rewritten; it is not
    // listed.
    if (!label.empty()) labels.push_back(label);
  }
  return first ? kErrorUnrecognisedFileHeader : kOk;
}

std::vector<std::string> UserFileNames() {
  std::vector<std::string> names;
  std::error_code error;
  // If the folder cannot be opened, the error form gives an empty range and so an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(DataDirectory(), error)) {
    const std::string name = entry.path().filename().string();
    // The length test keeps the subtraction from wrapping and asks for a name before the ending:
    // "a.usr" is listed, ".usr" is not. Folders with such a name are left out.
    if (name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), ".USR") && entry.is_regular_file(error)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return UpperCased(a) < UpperCased(b); });
  return names;
}

std::string UserWaveformCallText(bool x, const std::string& file_name, const std::string& label) {
  std::string stem = file_name;
  // Cuts at the last point only, so "run.1.usr" becomes "run.1"; a name without a point stays
  // whole.
  if (const size_t point = stem.rfind('.'); point != std::string::npos) stem.erase(point);
  return std::string(x ? "WaveformX" : "WaveformY") + "(\"" + stem + "\",\"" + label + "\")";
}
