#include "models/user_waveform_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/key_value_file.h"
#include "core/show_message.h"
#include "core/text_edit.h"

namespace {

constexpr int kWaveformNotFoundId = 13547;   // "%ECan't find expression in %s."
constexpr int kShortWaveformId = 13548;      // "%WFound %d data points out of %d."
constexpr int kOldLayoutId = 19978;          // the file must be converted first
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
                 const MessageComponent* owner)
      : path_(path), label_(label), x_name_(x_name), owner_(owner) {}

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
      ShowMessage("NME", owner_, "File:", path_, kOldLayoutId, path_);
      return kErrorReported;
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

}  // namespace

std::string UserFilePath(std::string_view file_name) {
  std::string path(file_name);
  Trim(path);
  ReplaceExtension(path, "USR");
  (void)ResolveDataPath(path);
  return path;
}

int ReadUserFileWaveform(const std::string& path, std::string_view label, std::string_view x_name,
                         const MessageComponent* owner, UserSourceRows& rows) {
  WaveformReader reader(path, label, x_name, owner);
  return reader.Read(rows);
}
