/*
 * Reads and writes text files by line, by comma-separated field or in blocks, and can read a
 * window's text in place of the disk file. Opening a file or window resets the stream through
 * Init. Once LoadLineRange has filled line_source, RawChar takes characters from that buffer and
 * no longer from stream_. Lines and fields are built from ReadChar, while output goes through
 * Write, which holds a failure in error_. The Field routines pick their direction from mode_, so
 * the same sequence of calls writes a record and reads it back.
 */
#include "core/text_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/open_text_source.h"
#include "core/show_message.h"
#include "core/text_format.h"

namespace {

void TrimTrailingSpaces(std::string& text) {
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

// A last line without a line feed counts too: "a\nb" and "a\nb\n" both give 2, an empty text 0.
int CountTextLines(const std::string& text) {
  int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

}  // namespace

int RefuseIfFileOpen(int window_kind, const std::string& name) {
  OpenTextSource* window = FindWindowForFile(name);
  if (window == nullptr || window->WindowKind() == window_kind) return kOk;
  ShowMessage("AE", kErrorFileNameInUse, name);
  return kErrorReported;
}

void CIO::Init() {
  AbandonStream();
  error_ = kOk;
  mode_ = kStreamClosed;
  name_.clear();
  text_mode_ = true;
  last_written_ = 0;
  last_raw_line_.clear();
  // Swapped rather than assigned: assigning an empty text would keep the old text's room, and a
  // line source's buffer holds a whole circuit's text.
  LineSourceState fresh;
  std::swap(line_source, fresh);
  ResetFileState();
}

int CIO::OpenFile(const std::string& name, const char* mode, int stream_mode) {
  Init();
  errno = 0;
  if (name.empty()) return kErrorNoFileName;
  mode_ = stream_mode;
  name_ = name;
  SetLastErrorText(name);
  int error = OpenStream(name, mode);
  if (error != 0) {
    error_ = FileErrorCode(error);
    mode_ = kStreamClosed;
    name_.clear();
    return error_;
  }
  text_mode_ = std::strchr(mode, 'b') == nullptr;
  return kOk;
}

int CIO::OpenReadMode(const std::string& name, const char* mode) {
  return OpenFile(name, mode, kStreamRead);
}

int CIO::OpenReadPlain(const std::string& name) { return OpenReadMode(name, "r"); }

int CIO::OpenWriteMode(const std::string& name, const char* mode) {
  return OpenFile(name, mode, kStreamWrite);
}

int CIO::OpenWrite(const std::string& name) { return OpenWriteMode(name, "w+"); }

int CIO::OpenRead(const std::string& name) {
  // Returns before Init, so an empty name leaves the stream as it was, whereas OpenFile resets it
  // first.
  if (name.empty()) return kErrorNoFileName;
  OpenTextSource* window = FindWindowForFile(name);
  if (window == nullptr) return OpenReadPlain(name);
  Init();
  mode_ = kStreamRead;
  name_ = name;
  SetLastErrorText(name);
  line_source.source_window = window;
  LoadLineRange(0, 0, kRangeToEndOfFile);
  return kOk;
}

int CIO::OpenWindowText(OpenTextSource* window, int line, int start) {
  Init();
  line_source.source_window = window;
  if (window != nullptr) mode_ = kStreamRead;
  LoadLineRange(line, start, 0);
  return window != nullptr ? 1 : 0;
}

// A window's text is taken over whole, and start only sets the read position; the end argument is
// ignored. From a disk file just the range is read. Either way the stream reads its own copy, so
// changes made after the load are not seen.
void CIO::LoadLineRange(int line, int start, int end) {
  LineSourceState& source = line_source;
  source.reader_state = 0;
  source.line_number = line;
  start = std::max(start, 0);

  if (source.source_window != nullptr) {
    OpenTextSource& window = *source.source_window;
    source.text_buffer = window.Text();
    source.has_text_buffer = true;
    source.buffer_file_offset = 0;
    start = std::min(start, static_cast<int>(source.text_buffer.size()));
    source.read_position = start;
    source.window_line_count = window.CachedLineCount();
    // Zero stands for not counted yet. An empty text also counts 0 and is simply counted again at
    // the next load.
    if (source.window_line_count == 0) {
      source.window_line_count = CountTextLines(source.text_buffer);
      window.SetCachedLineCount(source.window_line_count);
    }
    if (line == kLineFromPosition) {
      source.line_number = static_cast<int>(
          std::count(source.text_buffer.begin(), source.text_buffer.begin() + start, '\n'));
    }
    return;
  }

  if (line == kLineFromPosition) source.line_number = 0;
  if (stream_ == nullptr) return;
  // Moves the file itself, so that reading can go on from start when the range below proves empty
  // and no buffer is loaded.
  if (start != 0) std::fseek(stream_, start, SEEK_SET);
  if (end == kRangeToEndOfFile) {
    int64_t length = FileLength(stream_);
    // end is the last byte included, so a file of 10 bytes gives 9. A file of one byte would give
    // 0 and be dropped by the end <= start test; it gets 1 instead, and the read below returns the
    // single byte there is.
    end = length - 1 == 0 ? 1 : static_cast<int>(std::min<int64_t>(length - 1, INT32_MAX - 2));
  }
  if (end <= start) return;
  // The buffer holds the bytes the file really has in the range, never padding past its end.
  std::string bytes(static_cast<size_t>(end - start) + 1, '\0');
  std::fseek(stream_, start, SEEK_SET);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream_));
  source.text_buffer = std::move(bytes);
  source.has_text_buffer = true;
  // The next character's file position is buffer_file_offset plus read_position: start 100 gives
  // 100 + 0 here, and 0 + 100 for a window.
  source.buffer_file_offset = start;
  source.read_position = 0;
}

int CIO::Close() {
  // Must run while stream_ is still open, so that an error from these last writes is held before
  // the base class closes the file.
  if (mode_ == kStreamWrite && stream_ != nullptr) FinishWriting();
  int result = CIOBase::Close();
  mode_ = kStreamClosed;
  name_.clear();
  line_source = LineSourceState{};
  return result;
}

int CIO::WriteLineAsRead(std::string_view line) {
  Write(line);
  // After "ab\r" a bare line feed would count as already paired and get no carriage return. The
  // explicit pair makes it "ab\r\r\n".
  return Write(text_mode_ ? "\r\n" : "\n");
}

int CIO::Write(std::string_view text) {
  if (stream_ == nullptr) {
    error_ = kErrorCloseOrRawWrite;
    return error_;
  }
  errno = 0;
  // Holds a failed write in error_, and later parts of the text are still tried. The fallback code
  // keeps a failure from being held as kOk.
  auto put = [this](std::string_view part) {
    if (!part.empty() && std::fwrite(part.data(), 1, part.size(), stream_) != part.size()) {
      int code = FileErrorCode();
      error_ = code != kOk ? code : kErrorCloseOrRawWrite;
    }
  };
  if (!text_mode_) {
    put(text);
    return error_;
  }
  // Text mode: a line feed not already preceded by a carriage return gets one; the runs between
  // go out as they are. They are gathered in a buffer first, so that a block of many lines costs
  // a few calls into the C library rather than two for each line.
  char gathered[1024];
  size_t used = 0;
  // Empties the buffer before a part that does not fit. A part larger than the whole buffer goes
  // straight out after that, so the order is kept.
  auto gather = [&](std::string_view part) {
    if (used + part.size() > sizeof gathered) {
      put(std::string_view(gathered, used));
      used = 0;
    }
    if (part.size() > sizeof gathered) {
      put(part);
      return;
    }
    std::memcpy(gathered + used, part.data(), part.size());
    used += part.size();
  };
  // start is the first character not yet gathered. At a bare line feed it stays on the feed, which
  // goes out with the next run: "a\nb" is gathered as "a", "\r", "\nb".
  size_t start = 0;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    // For a feed that opens the text, the previous call's last character decides, so "a\r"
    // followed by "\n" gives one CR LF.
    const char before = at > 0 ? text[at - 1] : last_written_;
    if (before == '\r') continue;
    gather(text.substr(start, at - start));
    gather("\r");
    start = at;
  }
  gather(text.substr(start));
  put(std::string_view(gathered, used));
  if (!text.empty()) last_written_ = text.back();
  return error_;
}

int CIO::WriteText(std::string_view text) {
  // Write would store an error even for an empty text when no file is open.
  if (text.empty()) return error_;
  return Write(text);
}

int CIO::Printf(const char* format, ...) {
  // Formatted once into a buffer on the stack; a longer text is formatted again at its size.
  char first[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first formatting uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  const int length = VFormat(first, sizeof first, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    int code = FileErrorCode();
    error_ = code != kOk ? code : kErrorCloseOrRawWrite;
    return error_;
  }
  // 511 characters fit with their terminator. A length of 512 or more means first holds a cut
  // text.
  if (static_cast<size_t>(length) < sizeof first) {
    va_end(again);
    return Write(std::string_view(first, static_cast<size_t>(length)));
  }
  std::string text(static_cast<size_t>(length), '\0');
  VFormat(text.data(), text.size() + 1, format, again);
  va_end(again);
  return Write(text);
}

int CIO::PrintCentered(int width, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = VFormatString(format, args);
  va_end(args);
  // Width 80 and 10 characters give a field of 40 + 5 = 45, hence 35 spaces before the text. A
  // text at least as long as its field gets none.
  size_t field = static_cast<size_t>(std::max(width, 0) / 2) + text.size() / 2;
  std::string line(field > text.size() ? field - text.size() : 0, ' ');
  line += text;
  line += '\n';
  return Write(line);
}

int CIO::RawChar() {
  if (line_source.has_text_buffer) {
    const std::string& buffer = line_source.text_buffer;
    if (line_source.read_position < 0 ||
        static_cast<size_t>(line_source.read_position) >= buffer.size()) {
      return EOF;
    }
    // The cast keeps a 0xFF byte at 255, distinct from EOF.
    return static_cast<unsigned char>(buffer[static_cast<size_t>(line_source.read_position++)]);
  }
  return stream_ != nullptr ? std::getc(stream_) : EOF;
}

int CIO::PeekRawChar() {
  if (line_source.has_text_buffer) {
    const std::string& buffer = line_source.text_buffer;
    size_t position = static_cast<size_t>(std::max(line_source.read_position, 0));
    return position < buffer.size() ? static_cast<unsigned char>(buffer[position]) : EOF;
  }
  if (stream_ == nullptr) return EOF;
  int c = std::getc(stream_);
  if (c != EOF) std::ungetc(c, stream_);
  return c;
}

int CIO::ReadChar() {
  int c = RawChar();
  // Peeks before consuming, so a carriage return without a line feed is returned as it is. Text
  // from a buffer has its pairs joined even when the file was opened with "b".
  if (c == '\r' && (text_mode_ || line_source.has_text_buffer) && PeekRawChar() == '\n') {
    return RawChar();
  }
  return c;
}

int CIO::ReadRawLine() {
  last_raw_line_.clear();
  for (;;) {
    int c = ReadChar();
    if (c == '\n') return kOk;
    if (c == EOF) break;
    last_raw_line_ += static_cast<char>(c);
  }
  // A last line without a line feed is still a line; the end of file is reported by the next call.
  if (!last_raw_line_.empty()) return kOk;
  if (!line_source.has_text_buffer && stream_ != nullptr && std::ferror(stream_)) {
    int code = FileErrorCode();
    return code != kOk ? code : SystemErrorCode(EIO);
  }
  return kErrorEndOfFile;
}

int CIO::ReadField(std::string& field, size_t size) {
  field.clear();
  if (error_ != kOk) return error_;
  // The default size of 91 keeps 90 characters. A size of 0 or 1 is raised to 2, so size - 1
  // cannot wrap and one character is kept.
  size_t limit = std::max<size_t>(size, 2) - 1;
  int c = ReadChar();
  if (c == EOF) return kErrorEndOfFile;
  while (c != EOF && c != '\n' && c != ',') {
    field += static_cast<char>(c);
    if (field.size() == limit) break;
    c = ReadChar();
  }
  TrimTrailingSpaces(field);
  return kOk;
}

int CIO::ReadTextLine(std::string& line) {
  int result = ReadRawLine();
  // Trimming works on the copy, so last_raw_line() still shows the trailing spaces.
  line = last_raw_line_;
  TrimTrailingSpaces(line);
  return result;
}

int CIO::ReadMultiLineText(std::string& text) {
  int result = ReadRawLine();
  text.clear();
  for (char c : last_raw_line_) {
    if (c == kLineBreakMark) {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  // Marks at the end of the line are dropped along with the spaces: "a" followed by two marks
  // gives "a".
  size_t end = text.find_last_not_of(" \r\n");
  text.erase(end == std::string::npos ? 0 : end + 1);
  return result;
}

int CIO::GetLine(std::string& line) { return ReadTextLine(line); }

int CIO::SectionMark(std::string_view name) {
  std::string mark = ":**** " + UpperCased(name) + " ****";
  if (mode_ != kStreamRead) return Write(mark + "\n");
  int result = ReadRawLine();
  // A read failure keeps its own code, while the end of the file falls through and counts as a
  // missing mark.
  if (result != kOk && result != kErrorEndOfFile) return result;
  return result == kOk && last_raw_line_ == mark ? kOk : kErrorBadFormat;
}

int CIO::CheckCount(int32_t count, size_t min_item_bytes) {
  // With 100 bytes left and 4 per item, a count of 25 passes and 26 fails. An item size of 0
  // counts as 1, and the product is taken in 64 bits.
  int64_t remaining =
      line_source.has_text_buffer
          ? static_cast<int64_t>(line_source.text_buffer.size()) - line_source.read_position
          : RemainingBytes();
  if (count < 0 ||
      static_cast<int64_t>(count) * static_cast<int64_t>(std::max<size_t>(min_item_bytes, 1)) >
          remaining) {
    error_ = kErrorBadFormat;
  }
  return error_;
}

// Comma-record fields.

int CIO::WriteField(std::string_view text, int flags) {
  // The result can be ignored here because a failure stays in error_, which the second Write
  // returns.
  Write(text);
  return Write((flags & kFieldEndsLine) ? "\n" : ",");
}

int CIO::ReadIntegerField(int64_t& value) {
  std::string field;
  int result = ReadField(field);
  // Assigned only after a successful read, so the caller's value survives the end of the file.
  if (result == kOk) value = DecimalInt64(field);
  return result;
}

int CIO::FieldDouble(double& value, int flags) {
  if (mode_ != kStreamRead) return WriteField(FormatGeneral(value, 6), flags);
  std::string field;
  int result = ReadField(field);
  if (result == kOk) value = DecimalDouble(field);
  return result;
}

int CIO::FieldInt32(int32_t& value, int flags) {
  if (mode_ != kStreamRead) return WriteField(std::to_string(value), flags);
  int64_t read = 0;
  int result = ReadIntegerField(read);
  // Out-of-range numbers stop at the limit: 3000000000 becomes 2147483647.
  if (result == kOk) value = static_cast<int32_t>(std::clamp<int64_t>(read, INT32_MIN, INT32_MAX));
  return result;
}

int CIO::FieldLong(int32_t& value, int flags) { return FieldInt32(value, flags); }

int CIO::FieldUInt32(uint32_t& value, int flags) {
  if (mode_ != kStreamRead) return WriteField(std::to_string(value), flags);
  int64_t read = 0;
  int result = ReadIntegerField(read);
  // Read through 64 bits so that values above 2147483647 survive. The cast wraps rather than
  // clamps: -1 becomes 4294967295.
  if (result == kOk) value = static_cast<uint32_t>(read);
  return result;
}

int CIO::FieldInt16(int16_t& value, int flags) {
  int32_t wide = value;
  int result = FieldInt32(wide, flags);
  if (mode_ == kStreamRead && result == kOk) value = static_cast<int16_t>(wide);
  return result;
}

int CIO::FieldUInt16(uint16_t& value, int flags) {
  int32_t wide = value;
  int result = FieldInt32(wide, flags);
  // The cast keeps the low 16 bits, so 65535 and -1 both read as 65535.
  if (mode_ == kStreamRead && result == kOk) value = static_cast<uint16_t>(wide);
  return result;
}

int CIO::FieldUInt8(uint8_t& value, int flags) {
  int32_t wide = value;
  int result = FieldInt32(wide, flags);
  if (mode_ == kStreamRead && result == kOk) value = static_cast<uint8_t>(wide);
  return result;
}

int CIO::FieldIntPair(int32_t& first, int32_t& second, int flags) {
  int result = FieldInt32(first, 0);
  // Only reading stops early. When writing, the second field is still attempted, and its result
  // carries any held error.
  if (mode_ == kStreamRead && result != kOk) return result;
  return FieldInt32(second, flags);
}

int CIO::FieldRect(IntRect& rect) {
  int32_t* fields[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
  int result = kOk;
  for (int i = 0; i < 4; ++i) {
    result = FieldInt32(*fields[i], i == 3 ? kFieldEndsLine : 0);
    if (mode_ == kStreamRead && result != kOk) return result;
  }
  return result;
}

int CIO::FieldInt32Value(int32_t value, int32_t& out) {
  // Stored first because FieldInt32 writes what out holds.
  if (mode_ != kStreamRead) out = value;
  return FieldInt32(out, kFieldEndsLine);
}

int CIO::FieldText(std::string& text, int flags) {
  if (mode_ != kStreamRead) return WriteField(text, flags);
  // Takes the rest of the line, since the text may contain commas. The field must therefore be the
  // last of its record line, or it would swallow those after it.
  return ReadTextLine(text);
}

int CIO::FieldHeapLine(std::string& text, int flags) {
  if (mode_ != kStreamRead) return WriteField(text, flags);
  if (ReadTextLine(text) != kOk) text.clear();
  return kOk;
}

int CIO::FieldHeapText(std::string& text) {
  if (mode_ == kStreamRead) return ReadMultiLineText(text);
  std::string line;
  line.reserve(text.size() + 1);
  // "a\r\nb" goes out as a, the mark and b on one line, and ReadMultiLineText turns the mark back
  // into CR LF.
  for (char c : text) {
    if (c == '\r') {
      line += kLineBreakMark;
    } else if (c != '\n') {
      line += c;
    }
  }
  line += '\n';
  return Write(line);
}

int CIO::FieldSkip() {
  if (mode_ != kStreamRead) return Write("\n");
  std::string field;
  return ReadField(field);
}

int CIO::FieldSkipN(int count) {
  // This is the result for a count of 0 or less: kOk when reading, else the held error.
  int result = mode_ == kStreamRead ? kOk : error_;
  for (int i = 0; i < count; ++i) {
    result = FieldSkip();
    if (mode_ == kStreamRead && result != kOk) return result;
  }
  return result;
}
