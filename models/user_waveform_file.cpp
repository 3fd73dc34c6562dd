#include "models/user_waveform_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <vector>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/message_buttons.h"
#include "core/number_parse.h"
#include "core/text_format.h"
#include "models/user_source.h"
#include "platform/system/atomic_file.h"
#include "core/file_names.h"
#include "core/key_value_file.h"
#include "core/show_message.h"
#include "core/text_edit.h"

namespace {

constexpr int kWaveformNotFoundId = 13547;   // "%ECan't find expression in %s."
constexpr int kShortWaveformId = 13548;      // "%WFound %d data points out of %d."
constexpr int kOldestLayoutNeedsRunId = 19978;  // the oldest layout keeps no times
constexpr int kConvertQuestionId = 13549;       // "%WFile must be converted to use. ..."
constexpr int kConvertQuestionStyle = 0x34;     // Yes and No, with the warning icon
constexpr int kBadDataLineId = 19979;        // a data line that is not a list of numbers

// The fewest points a waveform cut short by the end of the file may keep.
constexpr int kFewestShortPoints = 3;

// A number field: the whole text (blanks around it aside) is one finite decimal number.
bool ReadNumberUserWaveformFile(std::string_view field, double& value) {
  std::string text(field);
  Trim(text);
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// The waveform's layout, as its Format key gives it.
struct WaveformFormat {
  bool complex = false;
  bool noX = false;
};

// One data line: main value, then (unless noX) the X value's fields, then the Y value's. False
// when the line is not that many numbers.
bool ReadDataLine(std::string_view line, const WaveformFormat& format, double& main, Complex& y) {
  std::vector<double> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    double value = 0.0;
    if (!ReadNumberUserWaveformFile(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start),
                    value)) {
      return false;
    }
    fields.push_back(value);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const size_t parts = format.complex ? 2 : 1;
  const size_t wanted = 1 + (format.noX ? 0 : parts) + parts;
  if (fields.size() != wanted) return false;
  main = fields[0];
  const size_t first_y = 1 + (format.noX ? 0 : parts);
  y = {fields[first_y], format.complex ? fields[first_y + 1] : 0.0};
  return true;
}

// Whether a first line that is not "[Main]" starts one of the two older layouts: "Version=1",
// or a point count or first value alone.
bool IsOldLayoutStart(const std::string& line) {
  if (EqualsNoCase(line, "Version=1")) return true;
  double value = 0.0;
  return ReadNumberUserWaveformFile(line, value);
}

class WaveformReader {
 public:
  WaveformReader(const std::string& path, std::string_view label, std::string_view x_name,
                 const MessageComponent* owner, const UserFileTimeSpan* span)
      : path_(path), label_(label), x_name_(x_name), owner_(owner), span_(span) {}

  int Read(UserSourceRows& rows) {
    if (const int error = stream_.OpenReadPlain(path_); error != kOk) return error;
    int result = ReadFile(rows);
    const int closed = stream_.Close();
    if (result == kOk && closed != kOk) result = closed;
    return result;
  }

 private:
  int ReadFile(UserSourceRows& rows) {
    std::string line;
    if (const int error = stream_.ReadLine(line); error != kOk) return error;
    if (!EqualsNoCase(line, "[Main]")) {
      if (!IsOldLayoutStart(line)) return kErrorUnrecognisedFileHeader;
      if (const int converted = ConvertOnRequest(); converted != kOk) return converted;
      if (const int error = stream_.ReadLine(line); error != kOk) return error;
      if (!EqualsNoCase(line, "[Main]")) return kErrorUnrecognisedFileHeader;
    }
    int32_t version = 0;
    if (const int error = stream_.CheckFileHeader("USR", version); error != kOk) return error;
    if (const int error = stream_.ReadLine(line); error != kOk) return error;
    if (version != kUserFileVersion || !EqualsNoCase(line, "[Menu]")) return kErrorUnrecognisedFileHeader;

    std::string key;
    std::string value;
    for (;;) {
      if (const int error = stream_.ReadKeyValueLine(key, value); error != kOk) return error;
      if (key.empty()) break;
      if (!Note(key, value)) {
        Forget();
        continue;
      }
      if (const int error = CheckCount(); error != kOk) return error;
      if (label_matches_ && x_matches_ && x_label_seen_ && y_label_seen_ && format_seen_ && count_ != 0) {
        return ReadPoints(rows);
      }
    }
    ShowMessage("NMME", owner_, "X Expression", x_name_, "Expression", label_, kWaveformNotFoundId, path_);
    return kErrorReported;
  }

  // A file of an older layout is converted in place when the user agrees; the stream is then
  // open again at the start of the converted file. kErrorReported when the file stays as it was
  // (the user said No, or the conversion was reported).
  int ConvertOnRequest() {
    stream_.Close();
    if (ShowMessage("SNME", kConvertQuestionStyle, owner_, "File:", path_, kConvertQuestionId) != kButtonYes) {
      return kErrorReported;
    }
    const int converted = ConvertOldUserFile(path_, span_);
    if (converted == kErrorOldestUserFileNeedsRun) {
      ShowMessage("NME", owner_, "File:", path_, kOldestLayoutNeedsRunId, path_);
      return kErrorReported;
    }
    if (converted != kOk) return converted;
    return stream_.OpenReadPlain(path_);
  }

  // Takes in a key of a waveform section; false for any other line.
  bool Note(const std::string& key, const std::string& value) {
    if (key == "FORMAT") {
      format_.complex = EqualsNoCase(value, "Complex") || EqualsNoCase(value, "ComplexNoX");
      format_.noX = EqualsNoCase(value, "SimpleNoX") || EqualsNoCase(value, "ComplexNoX");
      format_seen_ = true;
    } else if (key == "LABEL") {
      label_matches_ = EqualsNoCase(value, label_);
    } else if (key == "MAINX") {
      x_matches_ = EqualsNoCase(value, x_name_);
    } else if (key == "LABELX") {
      x_label_seen_ = true;
    } else if (key == "LABELY") {
      y_label_seen_ = true;
    } else if (key == "DATA POINT COUNT") {
      double count = 0.0;
      count_valid_ = ReadNumberUserWaveformFile(value, count) && count == std::floor(count) && count >= 0 && count <= INT32_MAX;
      count_ = count_valid_ ? static_cast<int>(count) : 0;
    } else {
      return false;
    }
    return true;
  }

  // A count that is no whole number of points is no user file's.
  int CheckCount() const { return count_valid_ ? kOk : kErrorUnrecognisedFileHeader; }

  void Forget() {
    format_ = {};
    format_seen_ = label_matches_ = x_matches_ = x_label_seen_ = y_label_seen_ = false;
    count_ = 0;
    count_valid_ = true;
  }

  int ReadPoints(UserSourceRows& rows) {
    try {
      std::vector<double> xs;
      std::vector<Complex> ys;
      // The declared count sizes the arrays only as far as the file can hold lines.
      constexpr int kReserveLimit = 1 << 16;
      xs.reserve(static_cast<size_t>(std::min(count_, kReserveLimit)));
      ys.reserve(xs.capacity());
      std::string line;
      while (static_cast<int>(xs.size()) < count_) {
        if (const int error = stream_.ReadLine(line); error != kOk) return error;
        if (line.empty()) {
          const int found = static_cast<int>(xs.size());
          if (found < kFewestShortPoints) return kErrorEndOfFile;
          ShowMessage("NMMME", owner_, "File:", path_, "X Expression", x_name_, "Expression", label_,
                      kShortWaveformId, found, count_);
          break;
        }
        double main = 0.0;
        Complex y;
        if (!ReadDataLine(line, format_, main, y)) {
          ShowMessage("NMME", owner_, "File:", path_, "Expression", label_, kBadDataLineId, line);
          return kErrorReported;
        }
        xs.push_back(main);
        ys.push_back(y);
      }
      rows.xValues = std::move(xs);
      rows.rowValues = std::move(ys);
      rows.searchStart = 0;
      rows.currentRow = 0;
      return kOk;
    } catch (const std::bad_alloc&) {
      return kErrorOutOfMemory;
    }
  }

  const std::string& path_;
  std::string_view label_;
  std::string_view x_name_;
  const MessageComponent* owner_;
  const UserFileTimeSpan* span_;
  IOKEYS stream_;
  WaveformFormat format_;
  bool format_seen_ = false;
  bool label_matches_ = false;
  bool x_matches_ = false;
  bool x_label_seen_ = false;
  bool y_label_seen_ = false;
  int count_ = 0;
  bool count_valid_ = true;
};

// ---- The two older layouts.

// The points of an older layout that the oldest gives when its first line is a value.
constexpr int kOldLayoutDefaultCount = 256;

constexpr const char* kUserFileHeaderText =
    "[Main]\r\nFileType=USR\r\nVersion=2.00\r\nProgram=Quanterel\r\n\r\n[Menu]\r\n"
    ";Simple    = T,X,Y\r\n;SimpleNoX = T,Y\r\n;Complex   = F,Xr,Xi,Yr,Yi\r\n;ComplexNoX= F,Yr,Yi\r\n"
    ";FormatType = Simple | Complex | SimpleNoX | ComplexNoX\r\n;Format=FormatType\r\n";

struct OldWaveform {
  std::string label;
  std::vector<double> times;
  std::vector<double> values;
};

// The lines of an older file, blanks around each removed and empty lines left out.
class OldLines {
 public:
  explicit OldLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool Next(std::string& line) {
    if (at_ >= lines_.size()) return false;
    line = lines_[at_++];
    return true;
  }
  // A number, with an engineering suffix allowed. 15007 at the end of the file, 5355 for a
  // line that is not a number.
  int Number(double& value) {
    std::string line;
    if (!Next(line)) return kErrorEndOfFile;
    value = ParseNumber(line);
    return ParseErrorFlag == 0 && std::isfinite(value) ? kOk : kErrorUnrecognisedFileHeader;
  }
  // A point count; one below 1 counts as 256.
  int Count(int& count) {
    double value = 0.0;
    if (const int error = Number(value); error != kOk) return error;
    count = value >= 1.0 && value <= INT32_MAX ? static_cast<int>(value) : kOldLayoutDefaultCount;
    return kOk;
  }

 private:
  std::vector<std::string> lines_;
  size_t at_ = 0;
};

// "Version=1": the point count, the waveform count, then per waveform its label and per point
// a time line and a value line.
int ReadVersionOneLayout(OldLines& lines, std::vector<OldWaveform>& waveforms) {
  int count = 0;
  if (const int error = lines.Count(count); error != kOk) return error;
  double waveform_count = 0.0;
  if (const int error = lines.Number(waveform_count); error != kOk) return error;
  for (int w = 0; w < waveform_count; ++w) {
    OldWaveform waveform;
    if (!lines.Next(waveform.label)) return kErrorEndOfFile;
    for (int i = 0; i < count; ++i) {
      double time = 0.0, value = 0.0;
      if (const int error = lines.Number(time); error != kOk) return error;
      if (const int error = lines.Number(value); error != kOk) return error;
      waveform.times.push_back(time);
      waveform.values.push_back(value);
    }
    waveforms.push_back(std::move(waveform));
  }
  return kOk;
}

// The oldest layout: the point count (or, when the first line holds a ".", already the first of
// 256 values), then one value a line. Its times are spread evenly over the span.
int ReadOldestLayout(OldLines& lines, const std::string& first, const UserFileTimeSpan& span,
                     std::vector<OldWaveform>& waveforms) {
  OldWaveform waveform;
  waveform.label = std::string(kDefaultUserSourceLabel);
  int count = kOldLayoutDefaultCount;
  double value = ParseNumber(first);
  if (ParseErrorFlag != 0 || !std::isfinite(value)) return kErrorUnrecognisedFileHeader;
  if (first.find('.') != std::string::npos) {
    waveform.values.push_back(value);
  } else {
    count = value >= 1.0 && value <= INT32_MAX ? static_cast<int>(value) : kOldLayoutDefaultCount;
  }
  while (static_cast<int>(waveform.values.size()) < count) {
    if (const int error = lines.Number(value); error != kOk) return error;
    waveform.values.push_back(value);
  }
  const double step = count > 1 ? (span.end - span.start) / (count - 1) : 0.0;
  for (int i = 0; i < count; ++i) waveform.times.push_back(span.start + step * i);
  waveforms.push_back(std::move(waveform));
  return kOk;
}

std::string PresentLayoutText(const std::vector<OldWaveform>& waveforms) {
  std::string text = kUserFileHeaderText;
  for (const OldWaveform& w : waveforms) text += "WaveformMenu=" + w.label + "\r\n";
  for (const OldWaveform& w : waveforms) {
    text += "\r\n[Waveform]\r\nLabel=" + w.label + "\r\nMainX=T\r\nLabelX=T\r\nLabelY=" + w.label +
            "\r\nFormat=Simple\r\n";
    text += StrSprintf("Data Point Count=%zu\r\n", w.values.size());
    for (size_t i = 0; i < w.values.size(); ++i) {
      text += StrSprintf("%.10G,%.10G,%.10G\r\n", w.times[i], w.times[i], w.values[i]);
    }
  }
  return text;
}

}  // namespace

int ConvertOldUserFile(const std::string& path, const UserFileTimeSpan* span) {
  std::vector<OldWaveform> waveforms;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kErrorSystemBase + (errno != 0 ? errno : ENOENT);
    std::vector<std::string> all;
    std::string line;
    while (std::getline(in, line)) {
      Trim(line);
      if (!line.empty()) all.push_back(line);
    }
    if (all.empty()) return kErrorUnrecognisedFileHeader;
    const std::string first = all.front();
    OldLines lines(std::vector<std::string>(all.begin() + 1, all.end()));
    all.clear();
    int result = kOk;
    if (EqualsNoCase(first, "Version=1")) {
      result = ReadVersionOneLayout(lines, waveforms);
    } else if (span == nullptr) {
      (void)ParseNumber(first);
      return ParseErrorFlag != 0 ? kErrorUnrecognisedFileHeader : kErrorOldestUserFileNeedsRun;
    } else {
      result = ReadOldestLayout(lines, first, *span, waveforms);
    }
    if (result != kOk) return result;
    const std::string text = PresentLayoutText(waveforms);
    AtomicFile file;
    if (const int error = file.Open(path); error != 0) return kErrorSystemBase + error;
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
      file.Abandon();
      return kErrorCannotAccess;
    }
    if (const int error = file.Commit(); error != 0) return error > 0 ? kErrorSystemBase + error : kErrorCannotAccess;
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
}

bool IsOlderUserFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (in && line.empty()) {
    if (!std::getline(in, line)) return false;
    Trim(line);
  }
  return !EqualsNoCase(line, "[Main]") && IsOldLayoutStart(line);
}

std::string UserFilePath(std::string_view file_name) {
  std::string path(file_name);
  Trim(path);
  ReplaceExtension(path, "USR");
  (void)ResolveDataPath(path);
  return path;
}

int ReadUserFileWaveform(const std::string& path, std::string_view label, std::string_view x_name,
                         const MessageComponent* owner, UserSourceRows& rows, const UserFileTimeSpan* span) {
  WaveformReader reader(path, label, x_name, owner, span);
  return reader.Read(rows);
}
