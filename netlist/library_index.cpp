/*
 * Scans a library's text for the dot statements worth finding again, and turns the records into
 * bytes and back. IndexLibraryText walks the text by physical lines, joins a dot statement with
 * its continuations through LogicalLineLibraryIndex and records its byte offset. ReadLogicalLineAt
 * applies the same joining to a stored offset, so both see the same statement.
 * SerializeLibraryIndex and ParseLibraryIndex must stay mirror images: no record stores its own
 * length, so a field that one writes and the other does not read shifts everything after it.
 */
#include "netlist/library_index.h"

#include <cctype>

#include "core/error_codes.h"
#include "models/model_type_table.h"

namespace {

// Appends to a vector that the caller owns and that must outlive the writer. Numbers are split by
// shifts, not copied from memory, so the layout does not depend on the machine's byte order.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    // Low byte first: 0x1234 is stored as 34 12.
    U8(static_cast<uint8_t>(v & 0xFF));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v & 0xFFFF));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Name(const std::string& name) {
    // A longer name is cut at 65535 bytes, so that the length prefix still agrees with the bytes
    // that follow.
    const size_t length = std::min<size_t>(name.size(), 0xFFFF);
    U16(static_cast<uint16_t>(length));
    out_.insert(out_.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads over bytes it does not own. Each read gives false when too few bytes are left; a read that
// fails halfway has already moved on, so the caller must give up after the first false.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool U8(uint8_t& v) {
    if (at_ + 1 > bytes_.size()) return false;
    v = bytes_[at_++];
    return true;
  }
  bool U16(uint16_t& v) {
    uint8_t lo = 0;
    uint8_t hi = 0;
    if (!U8(lo) || !U8(hi)) return false;
    v = static_cast<uint16_t>(lo | (hi << 8));
    return true;
  }
  bool U32(uint32_t& v) {
    uint16_t lo = 0;
    uint16_t hi = 0;
    if (!U16(lo) || !U16(hi)) return false;
    v = static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
    return true;
  }
  bool Name(std::string& name) {
    uint16_t length = 0;
    if (!U16(length) || at_ + length > bytes_.size()) return false;
    name.assign(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }
  size_t Left() const { return bytes_.size() - at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

bool IsBlankLibraryIndex(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Moves `at` past the word, so that calls in a row give the words in a row. It stops before "(":
// ".MODEL Q1 NPN(BF=100)" gives .MODEL, Q1 and NPN, and a fourth call gives an empty word.
std::string UpperWord(std::string_view text, size_t& at) {
  while (at < text.size() && IsBlankLibraryIndex(text[at])) ++at;
  const size_t start = at;
  while (at < text.size() && !IsBlankLibraryIndex(text[at]) && text[at] != '(') ++at;
  std::string word(text.substr(start, at - start));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// The end of the physical line that begins at `at` (the position of its line feed, or the size).
size_t LineEndLibraryIndex(std::string_view text, size_t at) {
  const size_t end = text.find('\n', at);
  return end == std::string_view::npos ? text.size() : end;
}

// The first character of a physical line after its leading blanks.
char FirstMark(std::string_view text, size_t at, size_t end) {
  while (at < end && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at < end ? text[at] : '\0';
}

// Appends a physical line without its ";" comment.
void AppendLine(std::string& out, std::string_view line) {
  const size_t comment = line.find(';');
  out.append(line.substr(0, comment));
  // The blank keeps the last word of a line apart from the first word of its continuation.
  out.push_back(' ');
}

// Collapses blank runs and trims; upper-cases with `upper`.
std::string NormalisedLibraryIndex(const std::string& raw, bool upper) {
  std::string out;
  out.reserve(raw.size());
  bool blank = false;
  for (const char c : raw) {
    if (IsBlankLibraryIndex(c)) {
      // A blank run is only noted here and written before the next character, which drops leading
      // and trailing blanks: "  a  b " becomes "A B".
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
  }
  return out;
}

// Reads the logical line at `at`; `next` receives where the next one begins, `lines` the number
// of physical lines it spans.
std::string LogicalLineLibraryIndex(std::string_view text, size_t at, size_t& next, uint32_t& lines, bool upper = true) {
  std::string raw;
  size_t end = LineEndLibraryIndex(text, at);
  AppendLine(raw, text.substr(at, end - at));
  lines = 1;
  at = end < text.size() ? end + 1 : end;
  while (at < text.size()) {
    end = LineEndLibraryIndex(text, at);
    const char mark = FirstMark(text, at, end);
    if (mark == '+') {
      const size_t plus = text.find('+', at);
      AppendLine(raw, text.substr(plus + 1, end - plus - 1));
    } else if (mark != '*' && mark != ';') {
      break;
    }
    ++lines;
    at = end < text.size() ? end + 1 : end;
  }
  next = at;
  return NormalisedLibraryIndex(raw, upper);
}

void AddStatementRecord(std::vector<LibraryIndexRecord>& records, uint8_t kind, std::string name,
                        uint32_t position, uint32_t line) {
  if (name.size() > 0xFFFF) return;  // no name of that length can be stored, nor used
  LibraryIndexRecord record;
  record.kind = kind;
  record.name = std::move(name);
  record.position = position;
  record.line = line;
  records.push_back(std::move(record));
}

}  // namespace

std::vector<uint8_t> SerializeLibraryIndex(const std::vector<LibraryIndexRecord>& records) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.U16(static_cast<uint16_t>(kLibraryIndexVersion));
  w.U32(static_cast<uint32_t>(records.size()));
  uint8_t file_kind = 0;
  for (const LibraryIndexRecord& r : records) {
    w.U8(r.kind);
    if (IsIndexFileRecord(r.kind)) {
      file_kind = r.kind;
      w.U32(r.time);
      w.Name(r.name);
      // The checked flag holds for one build, so 0 is stored whatever the record says.
      w.U8(0);
      continue;
    }
    if (r.kind != kIndexDefinition) w.Name(r.name);
    if (r.kind == kIndexModel) {
      w.U8(r.modelType);
      // Models of a binary library have no statement in a text, hence no position and line.
      // ParseLibraryIndex makes the same choice from the last file record.
      if (file_kind == kIndexBinaryLibrary) continue;
    }
    w.U32(r.position);
    w.U32(r.line);
  }
  return out;
}

bool HasLibraryIndexHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < kLibraryIndexHeaderSize) return false;
  // Taken as a signed number, so that the bytes FF FF compare equal to the -1 of an index being
  // written.
  const auto version = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
  return version == kLibraryIndexVersion || version == kLibraryIndexWriting;
}

bool ParseLibraryIndex(std::span<const uint8_t> bytes, std::vector<LibraryIndexRecord>& records) {
  records.clear();
  ByteReader r(bytes);
  uint16_t version = 0;
  uint32_t count = 0;
  // An index whose writing was not completed still has version -1 and is refused here.
  if (!r.U16(version) || static_cast<int16_t>(version) != kLibraryIndexVersion || !r.U32(count)) return false;
  // Every record takes at least 4 bytes, so a count that the file cannot hold is refused before
  // anything is reserved for it.
  if (count > r.Left() / 4) return false;
  // An index holds at least its library's file record.
  if (count == 0) return false;
  records.reserve(count);
  uint8_t file_kind = 0;
  for (uint32_t i = 0; i < count; ++i) {
    LibraryIndexRecord rec;
    // A refused index hands back no records, also when it ends inside a record's kind.
    if (!r.U8(rec.kind) || (i == 0 && !IsIndexFileRecord(rec.kind))) {
      records.clear();
      return false;
    }
    bool ok = true;
    if (IsIndexFileRecord(rec.kind)) {
      // Read to step over the byte and then dropped: the record's own flag stays false.
      uint8_t checked = 0;
      ok = r.U32(rec.time) && r.Name(rec.name) && r.U8(checked);
      file_kind = rec.kind;
    } else if (rec.kind == kIndexModel) {
      ok = r.Name(rec.name) && r.U8(rec.modelType) && IsModelType(rec.modelType);
      if (ok && file_kind != kIndexBinaryLibrary) ok = r.U32(rec.position) && r.U32(rec.line);
    } else if (rec.kind == kIndexSubcircuit || rec.kind == kIndexMacro) {
      ok = r.Name(rec.name) && r.U32(rec.position) && r.U32(rec.line);
    } else if (rec.kind == kIndexDefinition) {
      ok = r.U32(rec.position) && r.U32(rec.line);
    } else {
      // The length of an unknown kind is not known, so the reader could not find the next record
      // after it.
      ok = false;
    }
    if (!ok) {
      records.clear();
      return false;
    }
    records.push_back(std::move(rec));
  }
  if (!r.AtEnd()) {
    records.clear();
    return false;
  }
  return true;
}

std::string ReadLogicalLineAt(std::string_view text, size_t position) {
  if (position >= text.size()) return std::string();
  size_t next = 0;
  uint32_t lines = 0;
  return LogicalLineLibraryIndex(text, position, next, lines);
}

// Walks the text once. A line whose first mark is not "." is passed by itself; a dot statement is
// joined with its continuations and judged by its first word. On an unmatched .ENDS the records
// gathered so far stay in `records`.
int IndexLibraryText(std::string_view text, std::vector<LibraryIndexRecord>& records,
                     std::vector<std::string>& includes, std::string& bad_statement, uint32_t& bad_line) {
  int depth = 0;
  uint32_t line = 1;
  size_t at = 0;
  while (at < text.size()) {
    // Kept before the joined read moves `at` and `line` on, because the record must point at the
    // statement's first line.
    const size_t position = at;
    const uint32_t first_line = line;
    const size_t end = LineEndLibraryIndex(text, at);
    const char mark = FirstMark(text, at, end);
    if (mark != '.') {
      // Not a statement that the index lists (element lines, comments, stray continuations).
      at = end < text.size() ? end + 1 : end;
      ++line;
      continue;
    }
    uint32_t lines = 0;
    const std::string statement = LogicalLineLibraryIndex(text, at, at, lines);
    line += lines;
    const auto pos32 = static_cast<uint32_t>(position);
    size_t word_at = 0;
    const std::string keyword = UpperWord(statement, word_at);
    if (keyword == ".LIB" || keyword == ".LIBRARY") {
      // The file name keeps its case: file systems may tell names apart by it.
      std::string as_written;
      size_t next = 0;
      uint32_t count = 0;
      // Read again without upper-casing. Upper-casing keeps the length, so word_at, found in the
      // upper-case text, marks the same place here.
      as_written = LogicalLineLibraryIndex(text, position, next, count, false);
      std::string name(as_written.substr(std::min(word_at, as_written.size())));
      std::erase(name, '"');
      while (!name.empty() && IsBlankLibraryIndex(name.front())) name.erase(name.begin());
      includes.push_back(name);
    } else if (keyword == ".ENDS") {
      if (--depth < 0) {
        bad_statement = statement;
        bad_line = first_line;
        return kErrorReported;
      }
    } else if (keyword == ".SUBCKT") {
      // A nested .SUBCKT raises the depth but gets no record, since it is not at the outermost
      // level.
      if (++depth == 1) AddStatementRecord(records, kIndexSubcircuit, UpperWord(statement, word_at), pos32, first_line);
    } else if (keyword == ".MACRO") {
      AddStatementRecord(records, kIndexMacro, UpperWord(statement, word_at), pos32, first_line);
    } else if (depth == 0 && keyword == ".MODEL") {
      std::string name = UpperWord(statement, word_at);
      // Must follow the reading of the name: both calls move word_at, and the type is the word
      // after the name.
      const int type = FindModelTypeByName(UpperWord(statement, word_at));
      if (!name.empty() && type >= 0) {
        AddStatementRecord(records, kIndexModel, std::move(name), pos32, first_line);
        records.back().modelType = static_cast<uint8_t>(type);
      }
    } else if (depth == 0 && (keyword == ".PARAM" || keyword == ".FUNC")) {
      // The name stays empty because this kind of record stores none.
      AddStatementRecord(records, kIndexDefinition, std::string(), pos32, first_line);
    }
  }
  return kOk;
}
