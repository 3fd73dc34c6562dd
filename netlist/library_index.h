// Library index files: for every model library a binary list of the names the library and the
// files it includes with .LIB define (models with their type, subcircuits, macros, .PARAM and
// .FUNC statements) and where each statement lies, so that a lookup reads one statement instead
// of the whole library.
//
// Layout (little-endian, no padding): version (2 bytes: 5 when complete, -1 while being
// written), record count (4 bytes), then the records, each opened by a kind byte:
//   1, 2, 3  file record (schematic text area, text file, binary model library):
//            time 4, name length 2, name, checked 1
//   20       .MODEL: name length 2, name, model type 1, then in a text file position 4, line 4
//   21, 22   .SUBCKT, .MACRO: name length 2, name, position 4, line 4
//   23       .PARAM or .FUNC: position 4, line 4
// The records after a file record belong to that file. Any other kind byte makes the index
// corrupt.
//
// Index files live in the user's cache folder, named after the library's full path, so a library
// in a read-only folder is indexed too and two libraries never share an index.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr int16_t kLibraryIndexVersion = 5;
constexpr int16_t kLibraryIndexWriting = -1;
constexpr size_t kLibraryIndexHeaderSize = 6;

enum LibraryIndexKind : uint8_t {
  kIndexSchematicFile = 1,
  kIndexTextFile = 2,
  kIndexBinaryLibrary = 3,
  kIndexModel = 20,
  kIndexSubcircuit = 21,
  kIndexMacro = 22,
  kIndexDefinition = 23,
};

inline bool IsIndexFileRecord(uint8_t kind) { return kind >= kIndexSchematicFile && kind <= kIndexBinaryLibrary; }

struct LibraryIndexRecord {
  uint8_t kind = 0;
  uint32_t time = 0;       // file records: the file's modification time when indexed
  std::string name;        // file, model, subcircuit or macro name
  uint8_t modelType = 0;   // model records
  uint32_t position = 0;   // byte offset of the statement's first line in its file
  uint32_t line = 0;       // 1-based line number of that line
  bool checked = false;    // file records: the time was compared in this build (never stored)
};

// The bytes of a complete index of the records (version 5).
std::vector<uint8_t> SerializeLibraryIndex(const std::vector<LibraryIndexRecord>& records);

// Reads a whole index file's bytes. False, with nothing trusted, when the file is not a complete
// index: a version other than 5, no records, a truncated or corrupt record, a count that differs
// from the records, bytes after the last record, a first record that is not a file record, or a
// model record of a text file without its position.
bool ParseLibraryIndex(std::span<const uint8_t> bytes, std::vector<LibraryIndexRecord>& records);

// Whether the bytes begin as an index header of either version (complete or being written): only
// such a file is replaced or deleted by the index writer.
bool HasLibraryIndexHeader(std::span<const uint8_t> bytes);

// The records of one library text (after its file record): .MODEL statements outside .SUBCKT
// blocks whose type word is a known model type, the .SUBCKT at the outermost depth, .MACRO at
// any depth, .PARAM and .FUNC outside blocks. The names .LIB and .LIBRARY statements include are
// appended to `includes`. 0; or 15055 for an .ENDS without its .SUBCKT, whose statement and line
// are given in `bad_statement` and `bad_line`.
int IndexLibraryText(std::string_view text, std::vector<LibraryIndexRecord>& records,
                     std::vector<std::string>& includes, std::string& bad_statement, uint32_t& bad_line);

// Reads the logical line that begins at `position`: the line and the following lines that begin
// with "+" (joined), "*" or ";" (comment lines), with ";" comments removed, blanks collapsed and
// the text upper-cased. Empty when the position lies past the text.
std::string ReadLogicalLineAt(std::string_view text, size_t position);
