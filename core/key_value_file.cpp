/*
 * Writes settings as key lines under bracketed headers and reads them back. The key writers format
 * a value and hand it to WriteKeyLine; the readers fetch a line, publish it in section_name_ when
 * it is a header, and leave the splitting to SplitKeyValue. section_being_read_ decides under
 * which header an unknown line is kept. On writing, section_being_written_ and the lists of
 * written and flushed headers bring the kept lines back once, under their own section. For that,
 * the kept lines must be set before the first header is written, and FinishWriting must run while
 * the stream can still be written.
 */
#include "core/key_value_file.h"

#include <algorithm>

#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/error_codes.h"
#include "core/kept_lines.h"
#include "core/key_value_parsers.h"
#include "core/product_name.h"
#include "core/text_edit.h"
#include "core/text_format.h"

namespace {

bool IsSectionHeader(const std::string& line) { return !line.empty() && line.front() == '['; }

// Whether the list holds the header, by the kept lines' rule for headers.
bool ListHolds(const KeptLines& kept, const std::vector<std::string>& headers, std::string_view header) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const std::string& h) { return kept.SameHeader(h, header); });
}

}  // namespace

std::string OneLineValue(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  for (char c : text) {
    // The carriage return alone carries the break: "a", CR, LF, "b" becomes "a", the mark, "b",
    // while a line feed without a carriage return vanishes and joins its neighbours.
    if (c == '\r') {
      value += kLineBreakMark;
    } else if (c != '\n') {
      value += c;
    }
  }
  return value;
}

std::string MultiLineValue(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (char c : value) {
    // A break comes back as CR LF even if the text first written had a carriage return alone.
    if (c == kLineBreakMark) {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  return text;
}

void SplitKeyValue(std::string_view line, std::string& key, std::string& value) {
  size_t equals = line.find('=');
  // Without "=", equals is npos and substr takes the whole line as the key. With " name = a=b "
  // the key becomes "NAME" and the value "a=b", as only the first "=" splits.
  key = UpperCased(line.substr(0, equals));
  Trim(key);
  if (equals == std::string_view::npos) {
    value.clear();
  } else {
    value = std::string(line.substr(equals + 1));
    Trim(value);
  }
}

// Line readers of the plain stream.

int CIO::ReadLine(std::string& line) {
  for (;;) {
    int result = ReadTextLine(line);
    if (result != kOk) {
      line.clear();
      // The end of the file is reported as success with an empty line. Since blank lines are
      // skipped below, an empty line together with kOk can only mean the end.
      return result == kErrorEndOfFile ? kOk : result;
    }
    // Trimming comes before the test, so an indented comment or a line of blanks is skipped too.
    Trim(line);
    if (!line.empty() && line.front() != ';') return kOk;
  }
}

int CIO::ReadKeyValueLine(std::string& key, std::string& value) {
  std::string line;
  int result = ReadLine(line);
  if (result != kOk) {
    key.clear();
    value.clear();
    return result;
  }
  SplitKeyValue(line, key, value);
  return kOk;
}

// Writers.

int IOKEYS::WriteKeyLine(std::string_view key, std::string_view value) {
  std::string line(key);
  if (!value.empty()) {
    line += '=';
    line += value;
  }
  line += '\n';
  return Write(line);
}

int IOKEYS::WriteSectionHeader(std::string_view name) {
  std::string header = "[" + std::string(name) + "]";
  // The previous section's kept lines must go out before the new header, or they would be read
  // back as part of the new section.
  if (!section_being_written_.empty()) WriteKeptLinesOf(section_being_written_);
  if (stream_ != nullptr && std::ftell(stream_) > 0) Write("\n");
  section_being_written_ = header;
  // Remembered so that FinishWriting does not write this section a second time from the kept
  // lines.
  if (kept_ != nullptr && !ListHolds(*kept_, sections_written_, header)) sections_written_.push_back(header);
  return Write(header + "\n");
}

int IOKEYS::WriteKeyText(std::string_view key, std::string_view text) {
  return WriteKeyLine(key, OneLineValue(text));
}

int IOKEYS::WriteKeyTextFwd(std::string_view key, std::string_view text) {
  return WriteKeyText(key, text);
}

int IOKEYS::WriteKeyInt(std::string_view key, int32_t value) {
  return WriteKeyLine(key, std::to_string(value));
}

int IOKEYS::WriteKeyDouble(std::string_view key, double value) {
  return WriteKeyLine(key, FormatGeneral(value, 16));
}

int IOKEYS::WriteKeyColor(std::string_view key, uint8_t color) {
  return WriteKeyLine(key, color == kNoColor ? std::string("NONE") : std::to_string(color));
}

int IOKEYS::WriteKeyVersion(std::string_view key, int32_t version) {
  return WriteKeyLine(key, VersionText(version));
}

int IOKEYS::WriteKeyRect(std::string_view key, const IntRect& rect) {
  return WriteKeyLine(key, StrSprintf("%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom));
}

int IOKEYS::WriteKeyBool(std::string_view key, int flag) {
  return WriteKeyLine(key, flag ? "True" : "False");
}

int IOKEYS::WriteKeyYesNo(std::string_view key, int flag) {
  return WriteKeyLine(key, flag ? "Yes" : "No");
}

int IOKEYS::WriteKeyOnOff(std::string_view key, int flag) {
  return WriteKeyLine(key, flag ? "On" : "Off");
}

int IOKEYS::WriteKeyPlacement(std::string_view key, const WindowPlacement& placement) {
  return WriteKeyLine(key, PlacementText(placement));
}

int IOKEYS::WriteKeyFont(std::string_view key, const FontSpec& font) {
  return WriteKeyLine(key, FontText(font));
}

int IOKEYS::WriteFontChanges(const FontSpec& font, const FontSpec& default_font) {
  if (!FontSpec::Differs(font, default_font)) return error_;
  if (font.height != default_font.height) WriteKeyInt("Height", font.height);
  if (font.flags != default_font.flags) WriteKeyInt("FStyle", font.flags);
  if (font.colorSlot != default_font.colorSlot) WriteKeyInt("Color", font.colorSlot);
  if (font.faceIndex != default_font.faceIndex) WriteKeyText("Font", FaceName(font.faceIndex));
  return error_;
}

int IOKEYS::WriteKeySlopeUnit(std::string_view key, int index) {
  // An index outside the table falls back to the first name, so the key still gets a valid value.
  if (index < 0 || index >= static_cast<int>(kSlopeUnitNames.size())) index = 0;
  return WriteKeyLine(key, kSlopeUnitNames[static_cast<size_t>(index)]);
}

int IOKEYS::WriteKeyAnalysis(int kind) {
  // Unlike the slope unit, an unknown kind has no fallback: no line is written and the held error
  // is returned.
  if (kind < 0 || kind >= static_cast<int>(kAnalysisKindNames.size())) return error_;
  return WriteKeyLine("Analysis", kAnalysisKindNames[static_cast<size_t>(kind)]);
}

int IOKEYS::WriteFileHeader(std::string_view file_type, int32_t version) {
  WriteKeyText("FileType", file_type);
  WriteKeyVersion("Version", version);
  return WriteKeyText("Program", kProductName);
}

// Readers.

void IOKEYS::NoteSectionRead(const std::string& line) { section_being_read_ = line; }

// A return of 0 has three causes that the caller tells apart: a non-empty section_name_ means a
// header was reached, a held error means the read failed, and neither means the end of the file.
int IOKEYS::NextKeyLine(std::string& line) {
  if (error_ != kOk) {
    line.clear();
    return 0;
  }
  int result = ReadLine(line);
  if (result != kOk) error_ = result;
  if (IsSectionHeader(line)) {
    section_name_ = line;
    NoteSectionRead(line);
  } else {
    section_name_.clear();
  }
  return !line.empty() && !IsSectionHeader(line) && error_ == kOk ? 1 : 0;
}

// The read error goes to the caller only and is not stored in error_, so later calls are not
// stopped by it. After a key line section_name_ keeps its former value.
int IOKEYS::NextKeyLineErr(std::string& line, int& error) {
  error = ReadLine(line);
  bool key_line = !line.empty() && !IsSectionHeader(line) && error == kOk;
  if (!key_line) {
    section_name_ = IsSectionHeader(line) ? line : std::string();
    if (IsSectionHeader(line)) NoteSectionRead(line);
  }
  return key_line ? 1 : 0;
}

int IOKEYS::ReadLineHeap() {
  for (;;) {
    int result = ReadMultiLineText(line_buffer_);
    if (result != kOk) {
      line_buffer_.clear();
      return result == kErrorEndOfFile ? kOk : result;
    }
    // Only the left side is trimmed, so blanks at the end of the line stay in the buffer until
    // SplitLine removes them.
    TrimLeft(line_buffer_);
    if (!line_buffer_.empty()) return kOk;
  }
}

int IOKEYS::NextLine() {
  if (error_ != kOk) {
    line_buffer_.clear();
    return 0;
  }
  int result = ReadLineHeap();
  if (result != kOk) error_ = result;
  if (IsSectionHeader(line_buffer_)) {
    section_name_ = line_buffer_;
    // The buffer may still end in blanks, which would make the name differ from the same header
    // read through NextKeyLine.
    Trim(section_name_);
    NoteSectionRead(section_name_);
  } else {
    section_name_.clear();
  }
  return !line_buffer_.empty() && !IsSectionHeader(line_buffer_) && error_ == kOk ? 1 : 0;
}

void IOKEYS::SplitLine(std::string& key, std::string& value) const {
  SplitKeyValue(line_buffer_, key, value);
}

int IOKEYS::ReadKeyValue(std::string& key, std::string& value) {
  return ReadKeyValueLine(key, value);
}

// Reads the keys in a fixed order, so the stream must stand just after the section line. A file
// that ends early yields an empty key with kOk and fails the key comparison.
int IOKEYS::CheckFileHeader(std::string_view file_type, int32_t& version) {
  std::string key, value;
  int result = ReadKeyValue(key, value);
  if (result != kOk) return result;
  // The key can be compared exactly because SplitKeyValue has upper-cased it; the value keeps its
  // case and needs EqualsNoCase.
  if (key != "FILETYPE" || !EqualsNoCase(value, file_type)) return kErrorUnrecognisedFileHeader;
  result = ReadKeyValue(key, value);
  if (result != kOk) return result;
  if (key != "VERSION") return kErrorUnrecognisedFileHeader;
  // Stored before the program name is checked, so version may have changed even when the call
  // fails.
  version = ParseVersionText(value);
  result = ReadKeyValue(key, value);
  if (result != kOk) return result;
  std::string program_with_v = std::string(kProductName) + " V";
  if (key != "PROGRAM" ||
      !(EqualsNoCase(value, kProductName) || EqualsNoCase(value, program_with_v))) {
    return kErrorUnrecognisedFileHeader;
  }
  return kOk;
}

// Keeping what a reader does not know.

void IOKEYS::KeepLine() {
  // A line read before the first header has no section to belong to and is not kept.
  if (kept_ == nullptr || mode() != kStreamRead || section_being_read_.empty()) return;
  kept_->Keep(section_being_read_, last_raw_line());
}

int IOKEYS::SkipSection() {
  if (error_ != kOk) return error_;
  // Registering the section first lets its header be written back even if no lines follow.
  if (kept_ != nullptr && !section_being_read_.empty()) kept_->KeepSection(section_being_read_);
  for (;;) {
    int result = ReadRawLine();
    if (result != kOk) {
      section_name_.clear();
      // Success with an empty section_name_ tells the caller that the file ended rather than that
      // another section begins.
      if (result == kErrorEndOfFile) return kOk;
      error_ = result;
      return result;
    }
    // The trimmed copy serves only the tests; the line is kept as it was read, with its
    // indentation. Blank lines are dropped.
    std::string line = last_raw_line();
    Trim(line);
    if (IsSectionHeader(line)) {
      section_name_ = line;
      // From here on, KeepLine files unknown lines under this new header.
      NoteSectionRead(line);
      return kOk;
    }
    if (!line.empty() && kept_ != nullptr && !section_being_read_.empty()) {
      kept_->Keep(section_being_read_, last_raw_line());
    }
  }
}

void IOKEYS::WriteKeptLinesOf(std::string_view header) {
  if (kept_ == nullptr || ListHolds(*kept_, sections_flushed_, header)) return;
  // Recorded even when nothing is kept for the header, so a section the writer opens twice gets
  // its kept lines only after the first part.
  sections_flushed_.emplace_back(header);
  if (const KeptLines::Section* section = kept_->Find(header)) {
    for (const std::string& line : section->lines) WriteLineAsRead(line);
  }
}

// Without this, headers from one file would count as already written in the next, and its kept
// sections would be left out. The kept_ pointer is not reset and stays in force for the next file.
void IOKEYS::ResetFileState() {
  line_buffer_.clear();
  section_name_.clear();
  section_being_read_.clear();
  section_being_written_.clear();
  sections_written_.clear();
  sections_flushed_.clear();
}

void IOKEYS::FinishWriting() {
  if (kept_ == nullptr) return;
  // The last section has no following header to trigger its kept lines, so they are written here,
  // before another section starts.
  if (!section_being_written_.empty()) WriteKeptLinesOf(section_being_written_);
  for (const KeptLines::Section& section : kept_->sections()) {
    // Sections the writer produced itself are passed over, as their kept lines went out with them.
    if (ListHolds(*kept_, sections_written_, section.header)) continue;
    if (stream_ != nullptr && std::ftell(stream_) > 0) Write("\n");
    WriteLineAsRead(section.header);
    for (const std::string& line : section.lines) WriteLineAsRead(line);
  }
}
