// IOKEYS, the stream of the program's sectioned key=value text files: circuit files, the
// settings data file, package libraries, filter settings and user waveform files.
//
// The format:
// - A section begins with its name in square brackets on a line of its own ("[Main]"). The
//   writer puts one empty line before every section header except at the start of the file.
// - A key line is the key, "=" and the value; a key with an empty value is written alone. Values
//   never span lines: a carriage return in a value is written as kLineBreakMark and a line feed
//   is dropped.
// - Lines that begin with ";" are comments; empty lines are ignored.
// - Readers take the key as the text before the first "=", upper-cased, and the value as the
//   text after it (so a value may hold "="), blanks removed around both. Keys are compared
//   without regard to case.
// - A file that carries a header begins, in its "[Main]" section, with FileType, Version
//   (major.minor with a two-digit minor) and Program.
//
// Reading stops at the first read error, which the stream holds for Close. Keys and sections a
// reader does not know can be kept (core/kept_lines.h) and are then written back when the same
// KeptLines is given to the writer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/font_spec.h"
#include "core/text_stream.h"
#include "core/window_placement.h"

class KeptLines;
struct CIOList;

class IOKEYS : public CIO {
 public:
  IOKEYS() = default;
  ~IOKEYS() override = default;

  // Writers. Each returns the held error.
  // An empty line when the file position is not 0, then "[name]".
  int WriteSectionHeader(std::string_view name);
  // key=text; the key alone for an empty text.
  int WriteKeyText(std::string_view key, std::string_view text);
  int WriteKeyTextFwd(std::string_view key, std::string_view text);
  int WriteKeyInt(std::string_view key, int32_t value);
  int WriteKeyDouble(std::string_view key, double value);  // "%.16g"
  int WriteKeyColor(std::string_view key, uint8_t color);   // NONE for no colour
  int WriteKeyVersion(std::string_view key, int32_t version);
  int WriteKeyRect(std::string_view key, const IntRect& rect);
  int WriteKeyBool(std::string_view key, int flag);   // True or False
  int WriteKeyYesNo(std::string_view key, int flag);  // Yes or No
  int WriteKeyOnOff(std::string_view key, int flag);  // On or Off
  int WriteKeyPlacement(std::string_view key, const WindowPlacement& placement);
  // key=Height=%d,FStyle=%d,Color=%d,Name=face
  int WriteKeyFont(std::string_view key, const FontSpec& font);
  // Nothing when the fonts are equal; else Height, FStyle, Color and Font (the face name), each
  // on its own key line and only when it differs from the default.
  int WriteFontChanges(const FontSpec& font, const FontSpec& default_font);
  int WriteKeySlopeUnit(std::string_view key, int index);
  int WriteKeyAnalysis(int kind);  // Analysis=Transient, AC or DC
  // Every row of a typed key table in order, by its type (core/key_table.h).
  int WriteKeyTable(std::span<const CIOList> table);
  // FileType=, Version= and Program=Quanterel.
  int WriteFileHeader(std::string_view file_type, int32_t version);

  // Readers.
  // When no error is held, reads with ReadLine and holds its error. The current section name
  // becomes the line when it begins with "[", else empty. Returns 1 for a key line (not empty,
  // not a section header, no error), else 0.
  int NextKeyLine(std::string& line);
  // The same without the held-error check, giving the read error through `error`; the current
  // section name changes only when the line is not a key line.
  int NextKeyLineErr(std::string& line, int& error);
  // Reads lines into the line buffer with ReadMultiLineText until one is not empty (comments
  // are not skipped); at the end of the file the buffer is emptied. Returns the read error.
  int ReadLineHeap();
  // NextKeyLine through ReadLineHeap.
  int NextLine();
  // Splits the line buffer: the key upper-cased up to "=", the value after it, blanks removed
  // around both.
  void SplitLine(std::string& key, std::string& value) const;
  int ReadKeyValue(std::string& key, std::string& value);
  // Reads the three header keys that follow the "[Main]" line: FILETYPE with the file type
  // (without regard to case), VERSION (its value gives `version`) and PROGRAM "Quanterel" or
  // "Quanterel V". Anything else gives 5355; a match gives 0.
  int CheckFileHeader(std::string_view file_type, int32_t& version);

  const std::string& line_buffer() const { return line_buffer_; }
  const std::string& section_name() const { return section_name_; }
  void set_section_name(std::string_view name) { section_name_ = name; }

  // Keeping what a reader does not know. In read mode KeepLine keeps the last line read under
  // the section being read, and SkipSection reads the rest of the section, keeping its lines
  // (comments included) and the section itself; it stops at the next section header, which
  // becomes the current section name, or at the end of the file. In write mode the kept lines of
  // each section are written after its known keys, and the kept sections the writer did not
  // write are written before the file is closed. Without kept lines, KeepLine does nothing and
  // SkipSection only skips.
  void SetKeptLines(KeptLines* kept) { kept_ = kept; }
  void KeepLine();
  int SkipSection();

 protected:
  void FinishWriting() override;
  void ResetFileState() override;

 private:
  int WriteKeyLine(std::string_view key, std::string_view value);
  void WriteKeptLinesOf(std::string_view header);
  // Notes a header line read, for KeepLine.
  void NoteSectionRead(const std::string& line);

  std::string line_buffer_;
  std::string section_name_;
  std::string section_being_read_;
  std::string section_being_written_;
  std::vector<std::string> sections_written_;
  std::vector<std::string> sections_flushed_;
  KeptLines* kept_ = nullptr;
};

// A text as a one-line value (what WriteKeyText writes): each carriage return becomes
// kLineBreakMark and line feeds are dropped.
std::string OneLineValue(std::string_view text);
// A value read from a key line turned back into its text: each kLineBreakMark becomes CR LF.
std::string MultiLineValue(std::string_view value);

// Splits a line into an upper-cased key and a value at its first "="; a line without "=" is
// all key with an empty value. Blanks are removed around both.
void SplitKeyValue(std::string_view line, std::string& key, std::string& value);
