/*
 * Turns script bytes into operand values, using one table that gives each opcode its operand
 * layout. A loaded file is checked against its leading count and stripped to bare command bytes,
 * which a DemoScriptReader then walks with a cursor. The reads move that cursor and record trouble
 * in its flags instead of throwing, so a caller has to test the flags after reading. Commands
 * carry no length of their own, so a walk must consume each one's operands exactly to land on the
 * next opcode.
 */
#include "app/demo_script.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/error_codes.h"

namespace {

constexpr DemoOperandSpec B{DemoOperand::kByte};
constexpr DemoOperandSpec W{DemoOperand::kWord};
constexpr DemoOperandSpec U{DemoOperand::kUWord};
constexpr DemoOperandSpec C{DemoOperand::kCondition};
// The limit leaves out the closing zero byte, so S(100) can take up to 101 bytes of script.
constexpr DemoOperandSpec S(int limit) { return {DemoOperand::kText, limit}; }

}  // namespace

// Built on the first call and kept until the program exits, so the row pointers handed out by the
// two find functions stay valid.
const std::vector<DemoCommandRow>& DemoCommandTable() {
  static const std::vector<DemoCommandRow> table = {
      {4, "key", {W}},
      {5, "activate-circuit", {}},
      {6, "activate-current-circuit", {}},
      {8, "click-until-text", {U, B, S(100)}},
      {9, "drag", {W, W, W, W}},
      {10, "check", {U}},
      {11, "set-check", {U, B}},
      {12, "say", {C, S(1000), W, W}},
      {13, "point-active", {W, W, W}},
      {15, "wait", {W}},
      {17, "component", {S(601)}},
      {18, "point-client", {W, W, W}},
      {21, "drag-near", {B, B, B, B}},
      {22, "glide-step", {W}},
      {24, "no-wait", {W}},
      {25, "point-percent", {W, W, W}},
      {27, "tool", {U}},
      {28, "click", {U}},
      {29, "left-down", {W}},
      {30, "left-up", {W}},
      {31, "right-down", {W}},
      {32, "right-up", {W}},
      {33, "clear-text", {}},
      {34, "type", {S(500)}},
      {35, "region", {B, B}},
      {36, "menu", {U}},
      {37, "click-grid", {W, W, W}},
      {38, "place", {B, B, B}},
      {39, "close", {}},
      {40, "alt-key", {B}},
      {41, "skip-if", {C, W}},
      {42, "marker", {W}},
      {43, "list-select", {U, S(500)}},
      {44, "call", {W, B}},
      {45, "return", {}},
      {46, "palette-component", {S(601)}},
      {47, "dialog-command", {U}},
      {48, "control-on", {}},
      {49, "control-off", {}},
      {50, "shift-on", {}},
      {51, "shift-off", {}},
      {52, "combo", {U}},
      {54, "combo-select", {S(100)}},
      {55, "page", {U}},
      {56, "main-command", {U}},
      {57, "filter-designer", {}},
      {58, "filter-plot", {}},
      {59, "multi-select", {U, S(500)}},
      {100, "end", {}},
  };
  return table;
}

const DemoCommandRow* FindDemoCommand(int opcode) {
  for (const DemoCommandRow& row : DemoCommandTable()) {
    if (row.opcode == opcode) return &row;
  }
  return nullptr;
}

const DemoCommandRow* FindDemoCommandByName(const std::string& name) {
  for (const DemoCommandRow& row : DemoCommandTable()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

bool DemoConditionHolds(int condition) {
  // Example: 0x81 is number 1 inverted, so it does not hold; 0x82 is number 2 inverted, so it
  // does.
  const int number = condition & 0x7F;
  const bool holds = number == 1 || number == 52 || number == 77;
  return (condition & 0x80) != 0 ? !holds : holds;
}

bool ParseDemoScriptFile(const std::vector<uint8_t>& file, std::vector<uint8_t>& commands) {
  commands.clear();
  if (file.size() < 4) return false;
  // Each byte is widened before its shift, because a plain byte promotes to signed int and a shift
  // by 24 could reach the sign bit.
  const uint32_t count = static_cast<uint32_t>(file[0]) | static_cast<uint32_t>(file[1]) << 8 |
                         static_cast<uint32_t>(file[2]) << 16 | static_cast<uint32_t>(file[3]) << 24;
  // The size test above keeps this subtraction from wrapping. In a 10-byte file a count of 7 is
  // refused, while a count of 5 takes bytes 4 to 8 and ignores the last one.
  if (count > file.size() - 4) return false;
  commands.assign(file.begin() + 4, file.begin() + 4 + count);
  return true;
}

int ReadDemoScriptFile(const std::string& path, std::vector<uint8_t>& commands) {
  std::ifstream in(path, std::ios::binary);
  // The caller's commands keep their old content on this return; they are cleared only once
  // parsing starts.
  if (!in) return kErrorFileNotFound;
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return kErrorEndOfFile;
  return ParseDemoScriptFile(file, commands) ? 0 : kErrorBadFormat;
}

std::vector<uint8_t> MakeDemoScriptFile(const std::vector<uint8_t>& commands) {
  const auto count = static_cast<uint32_t>(commands.size());
  // Sized once and filled in place: the count's four bytes, low byte first, then the commands.
  std::vector<uint8_t> file(4 + commands.size());
  // A count of 300 is stored as 44, 1, 0, 0, which ParseDemoScriptFile reads back as 44 + 256.
  for (size_t i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(count >> (8 * i));
  std::copy(commands.begin(), commands.end(), file.begin() + 4);
  return file;
}

int DemoScriptReader::NextScriptByte() {
  if (AtEnd()) {
    // The cursor stays put, so further reads also give 0, and the flag stays set until Reset.
    truncated = true;
    return 0;
  }
  return (*bytes_)[position++];
}

int DemoScriptReader::NextScriptWord() {
  // Separate statements fix the order; within one expression the two calls could run high byte
  // first.
  const int low = NextScriptByte();
  const int high = NextScriptByte();
  // The narrowing restores the sign: bytes FF FF combine to 65535 and come out as -1.
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

int DemoScriptReader::NextScriptUWord() {
  const int low = NextScriptByte();
  const int high = NextScriptByte();
  return low | high << 8;
}

std::string DemoScriptReader::NextScriptText(int limit) {
  std::string text;
  while (true) {
    if (AtEnd()) {
      truncated = true;
      return {};
    }
    const char c = static_cast<char>((*bytes_)[position++]);
    if (c == 0) return text;
    // Tested after the zero byte, so a text of exactly the limit passes. On failure the cursor is
    // left inside the text, and what follows cannot be read as a command.
    if (static_cast<int>(text.size()) >= limit) {
      damaged = true;
      return {};
    }
    text += c;
  }
}

void DemoScriptReader::SkipOperand(const DemoOperandSpec& spec) {
  switch (spec.kind) {
    case DemoOperand::kByte:
    case DemoOperand::kCondition:
      NextScriptByte();
      break;
    case DemoOperand::kWord:
    case DemoOperand::kUWord:
      NextScriptUWord();
      break;
    case DemoOperand::kText:
      NextScriptText(spec.limit);
      break;
  }
}

std::vector<int> ListDemoScriptMarkers(const std::vector<uint8_t>& commands) {
  std::vector<int> markers;
  DemoScriptReader reader(&commands);
  // The end command does not stop this walk, so markers placed after it are listed too.
  while (!reader.AtEnd()) {
    const int opcode = reader.NextScriptByte();
    const DemoCommandRow* row = FindDemoCommand(opcode);
    // Without a row the operand length is unknown, so the next opcode cannot be found.
    if (row == nullptr) break;
    if (opcode == kDemoOpMarker) {
      markers.push_back(reader.NextScriptWord());
    } else if (opcode == kDemoOpCall) {
      reader.NextScriptWord();
      if (reader.NextScriptByte() != 0) reader.NextScriptText(200);
    } else if (opcode == kDemoOpNarration) {
      // Read by hand because its value decides whether extra operands follow; the loop below
      // therefore starts at operand 1.
      const int condition = reader.NextScriptByte();
      for (size_t n = 1; n < row->operands.size(); ++n) reader.SkipOperand(row->operands[n]);
      if (!DemoConditionHolds(condition)) {
        reader.NextScriptByte();
        reader.NextScriptWord();
        reader.NextScriptByte();
      }
    } else {
      for (const DemoOperandSpec& spec : row->operands) reader.SkipOperand(spec);
    }
    // One test per command is enough, since reads past the end are harmless and the flags persist.
    if (reader.truncated || reader.damaged) break;
  }
  return markers;
}
