/*
 * Reads lists of allowed component values and rounds computed values to them. LoadValueFile
 * gathers the lines of a file into one text, ReadValueFileText parses that into a separate
 * ValueFileContents, and only a complete parse replaces the list that NearestValue searches. Exact
 * switches it all off: while it is set, loading does nothing and NearestValue gives back its
 * target.
 */
#include "filter/component_value_file.h"

#include <algorithm>
#include <cmath>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_stream.h"
#include "expr/constant_expression.h"
#include "filter/filter_messages.h"

namespace {

enum class ValueSection { None, Tolerance, Digits, Multipliers, Add, Remove };

struct SectionNameComponentValueFile {
  const char* name;
  ValueSection section;
};

constexpr SectionNameComponentValueFile kSectionNames[] = {
    {"Tolerance", ValueSection::Tolerance}, {"Digits", ValueSection::Digits},
    {"Multipliers", ValueSection::Multipliers}, {"Add", ValueSection::Add},
    {"Remove", ValueSection::Remove},
};

// Leaves section alone when the line is no heading; the reader relies on this, as it passes in its
// running section.
bool FindSectionComponentValueFile(std::string_view line, ValueSection& section) {
  for (const SectionNameComponentValueFile& row : kSectionNames) {
    if (EqualsNoCase(line, row.name)) {
      section = row.section;
      return true;
    }
  }
  return false;
}

// The value of a line, or false when it is not a number (or constant expression) within the
// range of component values.
bool LineValue(std::string_view line, double& value) {
  // The length is checked first, so an overlong line never reaches the expression parser.
  if (line.size() > kMaxValueLineLength) return false;
  int error = 0;
  value = ParseValueEx(line, &error);
  return error == 0 && std::isfinite(value) && value >= kSmallestComponentValue &&
         value <= kLargestComponentValue;
}

}  // namespace

ComponentValueFile::ComponentValueFile(ComponentValueKind kind) {
  switch (kind) {
    case ComponentValueKind::Resistor:
      ComponentKind = "Resistor";
      FilterTextId = kResistorFileFilterId;
      break;
    case ComponentValueKind::Capacitor:
      ComponentKind = "Capacitor";
      FilterTextId = kCapacitorFileFilterId;
      break;
    case ComponentValueKind::Inductor:
      ComponentKind = "Inductor";
      FilterTextId = kInductorFileFilterId;
      Exact = 0;  // the passive sheet's defaults set it
      break;
  }
}

int ReadValueFileText(std::string_view text, const std::string& file_name, ValueFileContents& out) {
  // Everything is built in a local and moved to out at the end, so a failure leaves out untouched.
  ValueFileContents contents;
  std::vector<double> digits;
  std::vector<double> multipliers;
  std::vector<double> adds;
  std::vector<double> removes;
  ValueSection section = ValueSection::None;
  int line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines and headings are skipped, so the number in a message matches the
    // line in the file.
    ++line_number;
    // Line ends (CR LF or LF), trailing and leading blanks are not part of the line.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || FindSectionComponentValueFile(line, section)) continue;
    // Lines before the first heading are ignored.
    if (section == ValueSection::None) continue;
    if (section == ValueSection::Tolerance) {
      // If the section has several lines, the last one stands.
      contents.Tolerance = std::string(line);
      continue;
    }
    double value = 0;
    if (!LineValue(line, value)) {
      // Only a short piece of the line goes into the message.
      const std::string shown(line.substr(0, 60));
      ShowMessage("AE", kMessageValueFileBadLine, line_number, file_name, shown);
      return kErrorReported;
    }
    std::vector<double>& list = section == ValueSection::Digits        ? digits
                                : section == ValueSection::Multipliers ? multipliers
                                : section == ValueSection::Add         ? adds
                                                                       : removes;
    list.push_back(value);
    // Counted in double so the product cannot overflow, and after each value so a huge file stops
    // early. No multipliers count as one, as below. 1000 mantissas with 100 multipliers just fit;
    // one added value more is refused, and removals earn no room.
    const double products =
        static_cast<double>(digits.size()) * static_cast<double>(std::max<std::size_t>(multipliers.size(), 1));
    if (products + static_cast<double>(adds.size()) > kMaxComponentValues ||
        removes.size() > static_cast<std::size_t>(kMaxComponentValues)) {
      ShowMessage("AE", kMessageValueFileTooLarge, file_name, kMaxComponentValues);
      return kErrorReported;
    }
  }
  // Without multipliers the mantissas themselves are the values.
  if (multipliers.empty()) multipliers.push_back(1.0);
  for (double digit : digits) {
    for (double multiplier : multipliers) {
      const double product = digit * multiplier;
      bool removed = false;
      // The comparison is exact, so a removal must give the very same double as the product. It
      // drops every equal product but not the added values.
      for (double remove : removes) removed = removed || product == remove;
      if (!removed) contents.Values.push_back(product);
    }
  }
  contents.Values.insert(contents.Values.end(), adds.begin(), adds.end());
  out = std::move(contents);
  return kOk;
}

int LoadValueFile(ComponentValueFile& file) {
  if (file.Exact) return kOk;
  if (file.FileName.empty()) {
    file.Exact = 1;
    return kOk;
  }
  CIO stream;
  if (stream.OpenRead(file.FileName) != kOk) return kOk;  // a missing file keeps the list
  std::string text;
  std::string line;
  while (stream.GetLine(line) == kOk) {
    text += line;
    text += '\n';
  }
  stream.Close();
  ValueFileContents contents;
  const int result = ReadValueFileText(text, file.FileName, contents);
  if (result != kOk) return result;
  // Reached only after a good parse. A file without a tolerance line brings back the default "1%".
  file.Tolerance = contents.Tolerance;
  file.Values = std::move(contents.Values);
  file.ValueCount = static_cast<int>(file.Values.size());
  if (file.ValueCount == 0) file.Exact = 1;
  return kOk;
}

int NearestValue(const ComponentValueFile& file, double& value, double target) {
  value = target;
  // Written as negations so that a NaN target, which fails both comparisons, also comes back
  // unchanged.
  if (file.Exact || !(target > kSmallestComponentValue) || !(target < kLargestComponentValue) ||
      file.Values.empty())
    return kOk;
  double nearest = file.Values.front();
  for (double candidate : file.Values) {
    if (std::fabs(candidate - target) < std::fabs(nearest - target)) nearest = candidate;
  }
  value = nearest;
  // Closeness is plain distance, not ratio: for a target of 3.2, 2.2 (1.0 away) beats 4.7 (1.5
  // away), but 1.0 exceeds the limit of 0.32. value holds the nearest one even when this fails.
  if (std::fabs(nearest - target) > 0.1 * target) {
    ShowMessage("AE", kMessageNoCloseValue, file.FileName, file.ComponentKind, target, nearest);
    return kErrorReported;
  }
  return kOk;
}
