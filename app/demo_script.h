// The demonstration script: the file that holds every recorded demonstration ("demo.qx6": a
// 32-bit little-endian byte count, then that many bytes of commands), the operand layout of each
// command, and a reader that never reads past the script's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Operand kinds of a script command.
enum class DemoOperand : char {
  kByte = 'b',       // unsigned byte
  kWord = 'w',       // signed 16-bit little-endian
  kUWord = 'u',      // unsigned 16-bit little-endian
  kCondition = 'c',  // bits 0-6 a condition number, bit 7 inverts
  kText = 's',       // text of at most `limit` characters and a zero byte
};

struct DemoOperandSpec {
  DemoOperand kind;
  int limit = 0;  // texts only
};

// One row of the command table: opcode, the name the readable script form uses, operands.
struct DemoCommandRow {
  int opcode;
  const char* name;
  std::vector<DemoOperandSpec> operands;
};

// The command table, one row per opcode, in opcode order. Command 44 (call) has a text operand
// only when its has-argument byte is nonzero; command 12 (narration) reads three more operands
// (b, w, b) when it runs with a false condition.
const std::vector<DemoCommandRow>& DemoCommandTable();
// The row of an opcode, or null when the opcode is unknown.
const DemoCommandRow* FindDemoCommand(int opcode);
// The row of a readable name, or null.
const DemoCommandRow* FindDemoCommandByName(const std::string& name);

constexpr int kDemoOpCall = 44;
constexpr int kDemoOpNarration = 12;
constexpr int kDemoOpMarker = 42;
constexpr int kDemoOpEnd = 100;

// Conditions 1, 52 and 77 hold; bit 7 inverts.
bool DemoConditionHolds(int condition);

// Reads the script file: 0 and the command bytes, or an error code (the file cannot be read, or
// its byte count promises more bytes than the file holds).
int ReadDemoScriptFile(const std::string& path, std::vector<uint8_t>& commands);
// The same for the bytes of a whole file.
bool ParseDemoScriptFile(const std::vector<uint8_t>& file, std::vector<uint8_t>& commands);
// The file's bytes for the commands.
std::vector<uint8_t> MakeDemoScriptFile(const std::vector<uint8_t>& commands);

// Reads operands at a position of the command bytes. A read past the end sets `truncated` and
// gives 0 (or an empty text); a text longer than its limit sets `damaged`.
class DemoScriptReader {
 public:
  explicit DemoScriptReader(const std::vector<uint8_t>* bytes = nullptr) : bytes_(bytes) {}
  void Reset(const std::vector<uint8_t>* bytes) {
    bytes_ = bytes;
    position = 0;
    truncated = damaged = false;
  }
  bool AtEnd() const { return bytes_ == nullptr || position >= bytes_->size(); }
  int NextScriptByte();
  int NextScriptWord();
  int NextScriptUWord();
  std::string NextScriptText(int limit);
  // Reads (and discards) one operand of the kind.
  void SkipOperand(const DemoOperandSpec& spec);

  size_t position = 0;
  bool truncated = false;
  bool damaged = false;

 private:
  const std::vector<uint8_t>* bytes_;
};

// The markers (command 42) of the script's commands, in order. The walk stops at the first
// command it does not know or that is cut short.
std::vector<int> ListDemoScriptMarkers(const std::vector<uint8_t>& commands);
