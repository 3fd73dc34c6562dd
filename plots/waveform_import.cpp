/*
 * Cuts import calls out of expression text, loads a record's column from a text stream and looks
 * up its value as a run advances. ParseImportCalls creates the ImportRecord objects,
 * ReadImportColumns refills the points of one record, and InterpolateImportedData writes its
 * result. The record carries the state between these steps, including the place where the last
 * search ended, so its points must be filled before values are asked for; without points the
 * result is zero. File lines are compared in upper case, while function names in expressions are
 * found without regard to case.
 */
#include "plots/waveform_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/case_compare.h"
#include "core/number_parse.h"
#include "core/text_edit.h"
#include "core/text_format.h"
#include "expr/digital_expr_levels.h"
#include "expr/expr_logic_tables.h"

namespace {

// A line is cut to this many characters before it is examined, so a column that starts beyond the
// limit is not found and a number that crosses it is shortened.
constexpr size_t kImportLineLimit = 300;

// These characters continue a word, so a function name that follows one of them belongs to a
// longer name: MYIMPORT and X_IMPORT are passed over.
bool NameCharacter(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  return std::isalnum(c) != 0 || ch == '_' || ch == '$' || ch == '#';
}

struct ImportName {
  std::string_view name;
  int function;
};
constexpr ImportName kImportNames[] = {
    {"IMPORT", kImportFunction}, {"WAVEFORMX", kWaveformXFunction}, {"WAVEFORMY", kWaveformYFunction}};

// The earliest name of a call at or after `from` that does not end a longer word; the function
// found goes to `function`.
size_t FindCallName(std::string_view text, size_t from, int& function) {
  size_t best = std::string_view::npos;
  // The search for each name stops at its first acceptable place, and the earliest of those places
  // wins. `function` is written only together with a new best, so it keeps its old value when
  // nothing is found.
  for (const ImportName& entry : kImportNames) {
    for (size_t at = from; at + entry.name.size() <= text.size(); ++at) {
      if (!EqualsNoCase(text.substr(at, entry.name.size()), entry.name)) continue;
      // The preceding character is checked even when it lies before `from`, so a search resumed in
      // the middle of a word does not take the rest of that word for a name.
      if (at > 0 && NameCharacter(text[at - 1])) continue;
      if (at < best) {
        best = at;
        function = entry.function;
      }
      break;
    }
  }
  return best;
}

size_t ImportSkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// Trims outside the quotes and again inside them: a quoted `" out 1 "` gives `out 1`. Quotes go
// only as a pair, so a lone quote stays in the name.
std::string UnquotedImportName(std::string_view text) {
  std::string out(text);
  Trim(out);
  if (out.size() >= 2 && out.front() == '"' && out.back() == '"') out = out.substr(1, out.size() - 2);
  Trim(out);
  return out;
}

bool ImportIsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Whether `name` stands in the line after a blank, followed by blanks or "=" and then `value`,
// which a blank or the line's end follows.
bool NamedValueInLine(std::string_view line, std::string_view name, std::string_view value) {
  // An occurrence that fails one of the tests does not end the search, because the same letters
  // may stand earlier in the line as part of another word.
  for (size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
    if (at == 0 || !ImportIsBlank(line[at - 1])) continue;
    size_t p = at + name.size();
    const size_t before = p;
    while (p < line.size() && (ImportIsBlank(line[p]) || line[p] == '=')) ++p;
    // At least one blank or "=" must separate name and value: " CASE=2" and " CASE 2" match CASE
    // and 2, " CASE2" does not.
    if (p == before) continue;
    if (line.substr(p, value.size()) != value) continue;
    const size_t end = p + value.size();
    // The value must end here too, otherwise a search for 2 would accept "CASE=20".
    if (end == line.size() || ImportIsBlank(line[end])) return true;
  }
  return false;
}

// The blank-separated words of a line with their spans.
struct Word {
  size_t start;
  // One past the last character, so end - start is the length.
  size_t end;
};
std::vector<Word> WordsOf(std::string_view line) {
  std::vector<Word> words;
  size_t at = 0;
  while (true) {
    at = ImportSkipBlanks(line, at);
    if (at >= line.size()) break;
    const size_t start = at;
    while (at < line.size() && !ImportIsBlank(line[at])) ++at;
    words.push_back({start, at});
  }
  return words;
}

// The word (1-based) that begins with the name, 0 when none does.
int WordBeginningWith(const std::vector<Word>& words, std::string_view line, std::string_view name) {
  for (size_t w = 0; w < words.size(); ++w) {
    // Only the beginning is compared and the first fitting word wins, so V(1 also finds V(10). The
    // comparison can run past the word's end, which lets a name contain a blank.
    if (line.substr(words[w].start, name.size()) == name) return static_cast<int>(w) + 1;
  }
  return 0;
}

// A units line's factor for the column word: the text in parentheses that lies under it (its
// span and the word's overlap: a numeric output right-aligns both, and a unit may be wider than
// its column's name).
double UnitFactor(std::string_view units, const Word& column) {
  for (size_t at = units.find('('); at != std::string_view::npos; at = units.find('(', at + 1)) {
    const size_t close = units.find(')', at);
    if (close == std::string_view::npos) return 1.0;
    // Spans that merely touch do not count. For a column word with start 10 and end 14, "(US)"
    // from 12 to 15 overlaps and is used, while "(V)" from 5 to 7 is skipped.
    if (close < column.start || at >= column.end) continue;
    // The leading 1 makes a number of a bare suffix: "US" becomes "1US", which reads as 1e-6.
    const std::string text = "1" + std::string(units.substr(at + 1, close - at - 1));
    const double factor = ParseNumber(text);
    // A factor of zero or one that is not finite would wipe out the column, so the values then
    // stay unscaled.
    return factor != 0.0 && std::isfinite(factor) ? factor : 1.0;
  }
  return 1.0;
}

char FirstNonBlank(std::string_view line) {
  const size_t at = ImportSkipBlanks(line, 0);
  return at < line.size() ? line[at] : '\0';
}

// Whether the line is a block header for the temperature: TEMPERATURE (or TEMP), blanks, "=",
// blanks and the temperature.
bool HeaderForTemperature(std::string_view line, double temperature) {
  // The long word is tried first because TEMP is also its beginning; with TEMP alone the next
  // character would be "E" where "=" is expected.
  size_t at = line.find("TEMPERATURE");
  size_t length = 11;
  if (at == std::string_view::npos) {
    at = line.find("TEMP");
    length = 4;
  }
  if (at == std::string_view::npos) return false;
  size_t p = ImportSkipBlanks(line, at + length);
  if (p >= line.size() || line[p] != '=') return false;
  p = ImportSkipBlanks(line, p + 1);
  // strtod needs a terminated string, which a view does not promise. It stops at the first
  // character that is not part of the number, so more text may follow the temperature.
  const std::string rest(line.substr(p));
  char* end = nullptr;
  const double value = std::strtod(rest.c_str(), &end);
  if (end == rest.c_str()) return false;
  // The tolerance is relative, with a floor for temperatures near zero: 2.7e-8 at 27 degrees, 1e-9
  // at 0.
  return std::fabs(value - temperature) <= 1e-9 * std::max(1.0, std::fabs(temperature));
}

}  // namespace

size_t FindImportCall(std::string_view text, bool parenthesis) {
  int function = 0;
  for (size_t from = 0;;) {
    const size_t at = FindCallName(text, from, function);
    if (at == std::string_view::npos || !parenthesis) return at;
    // These are the lengths of IMPORT and of the two WAVEFORM names. The "(" must follow directly
    // here, whereas ParseImportCalls also accepts blanks before it.
    const size_t length = function == kImportFunction ? 6 : 9;
    if (at + length < text.size() && text[at + length] == '(') return at;
    from = at + 1;
  }
}

// Works on `text` in place, from left to right. When a later call is refused, the earlier ones are
// already cut out and their records remain, so after a nonzero return neither output is complete.
int ParseImportCalls(std::string& text, std::vector<ImportRecord>& records, std::string& argument) {
  records.clear();
  size_t from = 0;
  while (true) {
    int function = 0;
    const size_t at = FindCallName(text, from, function);
    if (at == std::string::npos) return 0;
    const size_t name_end = at + (function == kImportFunction ? 6 : 9);
    const size_t open = ImportSkipBlanks(text, name_end);
    if (open >= text.size() || text[open] != '(') return kImportMissingOpenId;
    ImportRecord record;
    record.function = function;
    size_t close = std::string::npos;
    if (function == kImportFunction) {
      int depth = 0;
      size_t comma = std::string::npos;
      // Counts parentheses so that the name may hold its own. In "IMPORT(a.txt,V(1))+1" the comma
      // at depth 1 splits a.txt from V(1), the last ")" brings the depth to 0, and the text
      // becomes "IMPORT +1". A comma at depth 2, as in V(1,2), does not split.
      for (size_t p = open; p < text.size(); ++p) {
        if (text[p] == '(') ++depth;
        if (text[p] == ')' && --depth == 0) {
          close = p;
          break;
        }
        if (text[p] == ',' && depth == 1 && comma == std::string::npos) comma = p;
      }
      if (close == std::string::npos) return kImportMissingCloseId;
      if (comma == std::string::npos) {
        argument = text;
        return kImportIllegalId;
      }
      record.fileName = UnquotedImportName(std::string_view(text).substr(open + 1, comma - open - 1));
      record.name = UnquotedImportName(std::string_view(text).substr(comma + 1, close - comma - 1));
    } else {
      // ( "file" , "label" ) with blanks allowed between.
      size_t p = open + 1;
      // Unlike IMPORT, these functions require both arguments in quotes, so commas and parentheses
      // inside them need no counting.
      std::string parts[2];
      for (int part = 0; part < 2; ++part) {
        p = ImportSkipBlanks(text, p);
        if (p >= text.size() || text[p] != '"') {
          argument = "\"";
          return kImportExpectingId;
        }
        const size_t end = text.find('"', p + 1);
        if (end == std::string::npos) {
          argument = "\"";
          return kImportExpectingId;
        }
        parts[part] = UnquotedImportName(std::string_view(text).substr(p + 1, end - p - 1));
        p = ImportSkipBlanks(text, end + 1);
        if (part == 0) {
          if (p >= text.size() || text[p] != ',') {
            argument = ",";
            return kImportExpectingId;
          }
          ++p;
        }
      }
      if (p >= text.size() || text[p] != ')') return kImportMissingCloseId;
      close = p;
      record.fileName = parts[0];
      record.name = parts[1];
    }
    // The call's arguments go; its name and a blank stay for the evaluator.
    text.replace(name_end, close + 1 - name_end, " ");
    records.push_back(std::move(record));
    // Continues behind the blank just written; starting at the name again would find the same
    // call, now without its "(".
    from = name_end + 1;
  }
}

bool ImportBlockMatchesRun(std::string_view line, const ImportRunMatch& match) {
  // A line that starts with "*" is accepted for whichever run is asked for, before steps or run
  // number are looked at.
  if (!line.empty() && line[0] == '*') return true;
  if (match.stepping) {
    // Without this test an empty list would pass the loop below and match every header.
    if (match.steps.empty()) return false;
    for (const auto& [name, value] : match.steps) {
      if (!NamedValueInLine(line, name, StrSprintf("%g", value))) return false;
    }
    return true;
  }
  // Run 1 needs no CASE in its header, so for it the temperature alone decides.
  if (match.runNumber > 1) return NamedValueInLine(line, "CASE", StrSprintf("%d", match.runNumber));
  return true;
}

// Runs one pass through the states block, columns, before data, in data; it never goes back, so
// the first table with both columns is the one read. Lines are upper-cased here but `mainNames`
// and the step names are compared as they stand, so they must come in upper case.
int ReadImportColumns(std::istream& in, const std::vector<std::string>& mainNames, const ImportRunMatch& match,
                      bool digital, ImportRecord& record) {
  record.points.clear();
  record.searchIndex = 0;
  record.lastX = 0.0;
  record.ascending = true;
  record.mainFactor = record.valueFactor = 1.0;
  std::string wanted = record.name;
  for (char& ch : wanted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  enum { kSeekingBlock, kSeekingColumns, kBeforeData, kInData } state = kSeekingBlock;
  bool block_matched = false;
  bool header_seen = false;  // a line that heads a block, of this run or another
  bool data_seen = false;
  int main_column = 0;
  int value_column = 0;
  Word main_word{0, 0};
  Word value_word{0, 0};
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > kImportLineLimit) line.resize(kImportLineLimit);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (char& ch : line) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    bool unheaded_columns = false;
    if (state == kSeekingBlock) {
      const bool header = HeaderForTemperature(line, match.temperature);
      // Stays set from the first header of any run, so a table below another run's header is not
      // taken for the unheaded first block.
      header_seen = header_seen || (line.find("TEMP") != std::string::npos && line.find('=') != std::string::npos);
      if (header && ImportBlockMatchesRun(line, match)) {
        block_matched = true;
        // Control falls through to the column search with this same line, since a header may also
        // carry the column names.
        state = kSeekingColumns;
      } else if (match.unheadedFirstBlock && match.runNumber <= 1 && !header_seen) {
        unheaded_columns = true;
      } else {
        continue;
      }
    }
    if (state == kSeekingColumns || unheaded_columns) {
      const std::vector<Word> words = WordsOf(line);
      int main = 0;
      for (const std::string& name : mainNames) {
        // The order of `mainNames` decides, not the order in the line: a later name is tried only
        // while no earlier one was found.
        if (main == 0) main = WordBeginningWith(words, line, name);
      }
      const int value = WordBeginningWith(words, line, wanted);
      if (main != 0 && value != 0) {
        main_column = main;
        value_column = value;
        main_word = words[static_cast<size_t>(main - 1)];
        value_word = words[static_cast<size_t>(value - 1)];
        state = kBeforeData;
        block_matched = true;
      }
      continue;
    }
    const char first = FirstNonBlank(line);
    const bool data_line = std::isdigit(static_cast<unsigned char>(first)) != 0 && line.find('(') == std::string::npos;
    if (!data_line) {
      // A blank line ends the table as well, because its first character is reported as '\0'.
      if (state == kInData) break;
      if (first == '(') {
        record.mainFactor = UnitFactor(line, main_word);
        record.valueFactor = UnitFactor(line, value_word);
      }
      continue;
    }
    state = kInData;
    data_seen = true;
    // The fields at the two columns.
    const std::vector<Word> fields = WordsOf(line);
    // A row too short for both columns discards the points gathered so far, and reading goes on
    // with the next line.
    if (static_cast<int>(fields.size()) < std::max(main_column, value_column)) {
      record.points.clear();
      continue;
    }
    const std::string main_text = line.substr(fields[static_cast<size_t>(main_column - 1)].start,
                                              fields[static_cast<size_t>(main_column - 1)].end -
                                                  fields[static_cast<size_t>(main_column - 1)].start);
    const Word& value_field = fields[static_cast<size_t>(value_column - 1)];
    const std::string value_text = line.substr(value_field.start, value_field.end - value_field.start);
    ImportPoint point;
    point.main = ParseNumber(main_text) * record.mainFactor;
    if (digital) {
      // The state of the letter the field begins with, at full strength (an unknown letter
      // reads as 0).
      const int level = DigitalStateIndex(value_text[0]);
      point.re = static_cast<double>(std::max(level, 0) | kDigitalStrengthBits);
    } else {
      point.re = ParseNumber(value_text) * record.valueFactor;
    }
    // A number beyond the doubles is no data.
    if (!std::isfinite(point.main) || !std::isfinite(point.re)) continue;
    // One step backwards marks the whole record as not ascending; equal neighbours do not.
    if (!record.points.empty() && point.main < record.points.back().main) record.ascending = false;
    // For digital data the last state given for a time wins. Analog points with equal main values
    // are both kept, which allows a vertical step.
    if (digital && !record.points.empty() && point.main == record.points.back().main) {
      record.points.back() = point;
    } else {
      record.points.push_back(point);
    }
  }
  if (!data_seen || record.points.empty()) return block_matched ? kImportNotFoundId : kImportNoBlockId;
  return 0;
}

void InterpolateImportedData(ImportRecord& record, double x, bool digital) {
  // The search only moves forward, so it restarts when x turns against the direction of the data.
  if ((record.ascending && x < record.lastX) || (!record.ascending && x > record.lastX)) record.searchIndex = 0;
  record.lastX = x;
  const std::vector<ImportPoint>& p = record.points;
  if (p.empty()) {
    record.result = Complex{};
    return;
  }
  // Ascending data is held constant beyond both ends. Other data has no such shortcut and takes
  // its last point when no segment encloses x.
  if (record.ascending && x >= p.back().main) {
    record.result = Complex{p.back().re, p.back().im};
    return;
  }
  if (record.ascending && x <= p.front().main) {
    record.result = Complex{p.front().re, p.front().im};
    return;
  }
  // Starts one place before the last hit, because the next x may still lie in that neighbourhood.
  size_t i = static_cast<size_t>(std::max(record.searchIndex - 1, 0));
  bool found = false;
  for (; i < p.size(); ++i) {
    if (digital && record.ascending) {
      // Finds the first point at or after x. With points at 0, 1 and 2, x = 1.5 stops at index 2;
      // that point is still ahead, so the state of index 1 is held. At x = 1 the search stops at
      // index 1 and uses it directly.
      if (p[i].main * 1.00000000001 >= x) {
        found = true;
        break;
      }
    } else if (i + 1 < p.size() && std::min(p[i].main, p[i + 1].main) <= x && x <= std::max(p[i].main, p[i + 1].main)) {
      found = true;
      break;
    }
  }
  if (!found) i = p.size() - 1;
  record.searchIndex = static_cast<int>(i);
  if (digital) {
    // A state holds until the next point's time.
    const size_t held = found && i > 0 && p[i].main * 1.00000000001 > x && p[i].main > x ? i - 1 : i;
    record.result = Complex{p[held].re, p[held].im};
    return;
  }
  if (!found || i + 1 >= p.size()) {
    record.result = Complex{p[i].re, p[i].im};
    return;
  }
  const double span = p[i + 1].main - p[i].main;
  // Between (1, 10) and (3, 20), x = 1.5 gives t = 0.25 and the value 12.5. Two points with the
  // same main value would divide by zero, so t = 0 takes the first of them.
  const double t = span != 0.0 ? (x - p[i].main) / span : 0.0;
  const double re = p[i].re + t * (p[i + 1].re - p[i].re);
  const double im = (p[i].im != 0.0 || p[i + 1].im != 0.0) ? p[i].im + t * (p[i + 1].im - p[i].im) : 0.0;
  record.result = Complex{re, im};
}
