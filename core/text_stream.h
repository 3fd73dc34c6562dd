// CIO, the program's text file stream. Every text file goes through it: circuit, settings and
// library files, netlists, numeric output, reports and logs. It keeps one error code, knows
// whether it reads or writes, and can stand in as a line source: when the file to be read is
// open in a window, it reads the window's text instead of the disk file (core/open_text_source.h),
// so unsaved edits are what gets read.
//
// The held error: a failed write stores its own code in place of the one held, successful
// writes leave it, every write returns it, and Close returns the close error if closing failed,
// else the held code. So a stream that failed once reports an error until it is closed, and a
// file being saved replaces the old one only when nothing failed (core/binary_file.h).
//
// Line ends: text modes write every bare line feed as CR LF and read CR LF or LF as one line
// feed. Modes with "b" pass bytes unchanged.
//
// The same class reads and writes the comma-record format of older circuit and settings files:
// one Field routine per value type reads the field in read mode and writes it in any other mode,
// so one record routine serves both directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/binary_file.h"
#include "core/window_placement.h"

class OpenTextSource;

// 0 when no window holds the file or the window holding it is of `window_kind`; otherwise shows
// 13510 ("That file name is already in use.") with the name and returns 15055. Used before a
// file is opened into a window of another kind or saved under a name another window holds.
int RefuseIfFileOpen(int window_kind, const std::string& name);

// Stream modes.
constexpr int kStreamClosed = 0;
constexpr int kStreamWrite = 1;
constexpr int kStreamRead = 2;

// Flag of the comma-record fields: the field ends its line (else it ends with ",").
constexpr int kFieldEndsLine = 0x80;

// The byte that stands for a line break inside a value written on one line.
constexpr char kLineBreakMark = '\xFE';

// ReadField keeps at most this many characters less one: a longer field of the comma-record
// format is cut, and its rest is read as the next field.
constexpr size_t kCommaFieldSize = 91;

// LoadLineRange arguments: work out the line from the start position; read to the end of file.
constexpr int kLineFromPosition = -1;
constexpr int kRangeToEndOfFile = -999;

// What a line reader (the SPICE line reader) keeps in a stream used as a line source.
struct LineSourceState {
  int line_number = 0;        // the line being read (set when a range is loaded)
  int window_line_count = 0;  // lines of the source window's text (cached in the window)
  int reader_state = 0;       // the line reader's own; cleared when a range is loaded
  OpenTextSource* source_window = nullptr;
  bool has_text_buffer = false;  // the text is read from text_buffer, not from the file
  std::string text_buffer;
  int buffer_file_offset = 0;  // file position of the buffer's first byte
  int read_position = 0;       // position of the next character in the buffer
};

class CIO : public CIOBase {
 public:
  CIO() = default;
  ~CIO() override = default;

  // No file, no error, every other field cleared. A file still open is dropped (a save left
  // unfinished does not replace its target).
  void Init();

  // Opening. Each clears the stream, stores the name as the pending error text and opens the
  // file (found without regard to case when no file has exactly that name). An empty name gives
  // 15038 without storing it. A failure stores and returns its file error code and leaves the
  // stream closed without a name.
  int OpenReadMode(const std::string& name, const char* mode);
  int OpenReadPlain(const std::string& name);  // "r"
  int OpenWriteMode(const std::string& name, const char* mode);
  int OpenWrite(const std::string& name);  // "w+", saved when closed

  // Opens for reading, from the window that shows the file when there is one (its whole text is
  // loaded as the buffer), else from disk.
  int OpenRead(const std::string& name);

  // Reads a window's text: clears the stream, sets the window and loads the range from `start`.
  // Returns 1 when a window was given, else 0.
  int OpenWindowText(OpenTextSource* window, int line, int start);

  // Makes the text to be read available in memory. With a source window: its text, read from
  // `start`; line -1 gives the line that holds `start`. With a disk file: the bytes from `start`
  // to `end` inclusive (end -999: the end of the file); line -1 gives 0. Clears the reader state.
  void LoadLineRange(int line, int start, int end);

  // Closes the file and forgets the buffer and the name. Returns the close error when closing
  // failed, else the held error.
  int Close() override;

  // Writing. Each returns the held error after the write.
  using CIOBase::Write;
  int Write(std::string_view text);
  int WriteText(std::string_view text);  // an empty text writes nothing
  // A line as it was read (last_raw_line) and a line end of its own: a carriage return at the
  // end of the line stays part of the line instead of becoming half of the CR LF.
  int WriteLineAsRead(std::string_view line);
  // The format must be a string-table text or a literal of the code, never user text.
  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The formatted text right-aligned at half the width plus half its length, so that it stands
  // centred on a line of `width` characters, then a line end.
  int PrintCentered(int width, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // Comma-record fields: in read mode each reads one field into the value; in any other mode it
  // writes the value followed by a line end when `flags` has kFieldEndsLine, else by ",". The
  // result is 0, 15007 at the end of the file, or the held error.
  int FieldDouble(double& value, int flags);  // "%g": six significant digits
  int FieldInt32(int32_t& value, int flags);
  int FieldUInt32(uint32_t& value, int flags);
  int FieldLong(int32_t& value, int flags);
  int FieldInt16(int16_t& value, int flags);
  int FieldUInt16(uint16_t& value, int flags);
  int FieldUInt8(uint8_t& value, int flags);
  // Two fields, the first ended by "," and the second by the flags' separator.
  int FieldIntPair(int32_t& first, int32_t& second, int flags);
  // Four fields, the last ended by a line end.
  int FieldRect(IntRect& rect);
  // Writes `value` (and stores it in `out`) ended by a line end; reads into `out`.
  int FieldInt32Value(int32_t value, int32_t& out);
  // Writes the text and the separator; reads the rest of the line, commas included, trailing
  // spaces removed.
  int FieldText(std::string& text, int flags);
  // As FieldText, but reading never reports an error: at the end of the file the text becomes
  // empty and the result is 0.
  int FieldHeapLine(std::string& text, int flags);
  // Writes the text on one line (each carriage return as kLineBreakMark, line feeds dropped),
  // then a line end; reads it back with ReadMultiLineText.
  int FieldHeapText(std::string& text);
  // Writes a line end; reads past one field.
  int FieldSkip();
  int FieldSkipN(int count);

  // Field readers.
  // Returns the held error without reading when there is one. Otherwise reads up to a line
  // feed, a "," or the end of the file, at most size - 1 characters, and removes trailing
  // spaces. 15007 when nothing was read and the file has ended, else 0.
  int ReadField(std::string& field, size_t size = kCommaFieldSize);
  // The rest of the line, trailing spaces removed (no held-error check). 15007 when nothing was
  // read and the file has ended, the file error code when reading failed, else 0.
  int ReadTextLine(std::string& line);
  // The rest of the line with each kLineBreakMark turned into CR LF; trailing spaces and the
  // line breaks after the last other character removed. 15007 as ReadTextLine.
  int ReadMultiLineText(std::string& text);
  // One line without its line end and trailing spaces; 15007 at the end of the file.
  int GetLine(std::string& line);
  // The mark line ":**** NAME ****" (the name upper-cased). Read mode compares the next line
  // with it exactly: a different or missing line gives 15009. Other modes write it.
  int SectionMark(std::string_view name);

  // Key=value lines (used by the sectioned format, core/key_value_file.h).
  // Reads lines until one is neither empty nor begins with ";", then removes the spaces around
  // it. At the end of the file the line is empty and the result 0.
  int ReadLine(std::string& line);
  // Reads the next line that is neither empty nor a ";" comment and splits it into an
  // upper-cased key and a value, blanks removed around both. At the end of the file both are
  // empty and the result 0.
  int ReadKeyValueLine(std::string& key, std::string& value);

  // 15009 (stored) when a count read from the file is negative or more than the rest of the
  // text could hold at `min_item_bytes` bytes per item; else the held error.
  int CheckCount(int32_t count, size_t min_item_bytes);

  int mode() const { return mode_; }
  const std::string& name() const { return name_; }
  // The last line read, as it stood in the file (without its line end).
  const std::string& last_raw_line() const { return last_raw_line_; }

  LineSourceState line_source;

 protected:
  // Called by Close before a file being written is closed: the last chance to write.
  virtual void FinishWriting() {}
  // Called by Init: a derived stream clears what it keeps about the file it reads or writes.
  virtual void ResetFileState() {}

  // The next character (CR LF read as one line feed), or EOF.
  int ReadChar();
  // Reads the rest of the line into last_raw_line_; 15007 when nothing was read at the end of
  // the file, the file error code when reading failed, else 0.
  int ReadRawLine();

 private:
  int OpenFile(const std::string& name, const char* mode, int stream_mode);
  int RawChar();
  int PeekRawChar();
  // The field's text and its separator (a line end under kFieldEndsLine, else ",").
  int WriteField(std::string_view text, int flags);
  // Reads a field as a decimal integer.
  int ReadIntegerField(int64_t& value);

  int mode_ = kStreamClosed;
  std::string name_;
  bool text_mode_ = true;
  char last_written_ = 0;
  std::string last_raw_line_;
};
