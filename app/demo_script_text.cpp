/*
 * Assembles the readable demonstration script into one run of command bytes, and can list the
 * markers such a text defines. Each line passes through Tokenize into words and quoted texts, then
 * AssembleLine looks the first one up in the command table and has PutOperand encode the rest by
 * their operand kinds. The bytes of all lines go into one vector, in script order, with nothing
 * between commands. The helpers report a fault as bare text, and AssembleDemoScript stops at the
 * first one and puts the line number before it.
 */
#include "app/demo_script_text.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "app/demo_script.h"

namespace {

struct Token {
  // Keeps "12" in quotes apart from the word 12: a quoted token is refused as a command name or a
  // number, an unquoted one as a text.
  bool is_text = false;
  std::string text;
  long number = 0;
};

// Splits a line into its words and quoted texts; false on an unterminated text or a bad number.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    Token token;
    if (line[i] == '"') {
      token.is_text = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // An escaped character is taken here and goes straight to the append, so \" never reaches
        // the test for the closing quote. Other than n and r, the character after a backslash
        // stands for itself.
        if (c == '\\' && i < line.size()) {
          c = line[i++];
          if (c == 'n') c = '\n';
          if (c == 'r') c = '\r';
        }
        token.text += c;
      }
      if (!closed) {
        error = "a text without its closing quote";
        return false;
      }
    } else {
      // A word ends only at white space, so a quote inside it is an ordinary character: a"b is one
      // word.
      const size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      token.text = line.substr(start, i - start);
    }
    tokens.push_back(token);
  }
  return true;
}

// Parses a whole word as a decimal number from low to high, both included. The end pointer must
// reach the end of the word, which refuses 12x. A number too big for long comes back from strtol
// as the nearest limit of long, which the range test then refuses.
bool Number(const Token& token, long low, long high, long& value, std::string& error) {
  if (token.is_text) {
    error = "a number was expected, not a text";
    return false;
  }
  char* end = nullptr;
  value = std::strtol(token.text.c_str(), &end, 10);
  if (token.text.empty() || end != token.text.c_str() + token.text.size()) {
    error = "'" + token.text + "' is no number";
    return false;
  }
  if (value < low || value > high) {
    error = token.text + " lies outside " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  return true;
}

// Low byte first; negative values come out in two's complement. 258 gives 02 01, and -2 gives FE
// FF.
void Put16(std::vector<uint8_t>& out, long value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Appends one operand: a single byte, two bytes, or the characters of a text and a closing zero
// byte. The checks come before the first append, so a refused operand adds nothing to the output.
bool PutOperand(const DemoOperandSpec& spec, const Token& token, std::vector<uint8_t>& out, std::string& error) {
  long value = 0;
  switch (spec.kind) {
    case DemoOperand::kByte:
    case DemoOperand::kCondition:
      if (!Number(token, 0, 255, value, error)) return false;
      out.push_back(static_cast<uint8_t>(value));
      return true;
    case DemoOperand::kWord:
      if (!Number(token, -32768, 32767, value, error)) return false;
      Put16(out, value);
      return true;
    case DemoOperand::kUWord:
      if (!Number(token, 0, 65535, value, error)) return false;
      Put16(out, value);
      return true;
    case DemoOperand::kText:
      if (!token.is_text) {
        error = "a text in double quotes was expected";
        return false;
      }
      // The limit does not count the closing zero, so a text of 200 characters takes 201 bytes.
      if (static_cast<int>(token.text.size()) > spec.limit) {
        error = "a text of at most " + std::to_string(spec.limit) + " characters was expected";
        return false;
      }
      // A zero byte marks the end of the text in the output, so one inside would make it seem to
      // end early.
      if (token.text.find('\0') != std::string::npos) {
        error = "a text cannot hold a zero character";
        return false;
      }
      out.insert(out.end(), token.text.begin(), token.text.end());
      out.push_back(0);
      return true;
  }
  return false;
}

// Needs at least one token, since tokens[0] is read at once. When an operand is refused, the
// opcode and the operands before it are already in the output.
bool AssembleLine(const std::vector<Token>& tokens, std::vector<uint8_t>& out, std::string& error) {
  const DemoCommandRow* row = tokens[0].is_text ? nullptr : FindDemoCommandByName(tokens[0].text);
  if (row == nullptr) {
    error = "unknown command '" + tokens[0].text + "'";
    return false;
  }
  std::vector<DemoOperandSpec> operands = row->operands;
  const size_t given = tokens.size() - 1;
  if (row->opcode == kDemoOpCall) {
    // call MARKER ["argument"]: the has-argument byte comes from whether the text is there.
    if (given != 1 && given != 2) {
      error = "call takes a marker and an optional argument text";
      return false;
    }
    out.push_back(static_cast<uint8_t>(row->opcode));
    if (!PutOperand(operands[0], tokens[1], out, error)) return false;
    // With an argument, call 5 "x" gives the opcode, the marker 5, a 1, then x and its zero byte;
    // without one it ends after a 0.
    out.push_back(given == 2 ? 1 : 0);
    return given == 1 || PutOperand({DemoOperand::kText, 200}, tokens[2], out, error);
  }
  if (given != operands.size()) {
    error = std::string(row->name) + " takes " + std::to_string(operands.size()) + " operands";
    return false;
  }
  out.push_back(static_cast<uint8_t>(row->opcode));
  for (size_t n = 0; n < operands.size(); ++n) {
    if (!PutOperand(operands[n], tokens[n + 1], out, error)) return false;
  }
  return true;
}

}  // namespace

bool AssembleDemoScript(const std::string& text, std::vector<uint8_t>& commands, std::string& error) {
  commands.clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number in an error matches the script's
    // text.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<Token> tokens;
    std::string fault;
    if (Tokenize(line, tokens, fault) && tokens.empty()) continue;  // only blanks of other kinds
    // A fault from Tokenize is tested first, so AssembleLine is not reached with the tokens of a
    // broken line, which may be none.
    if (!fault.empty() || !AssembleLine(tokens, commands, fault)) {
      error = "line " + std::to_string(number) + ": " + fault;
      return false;
    }
    if (tokens[0].text == "say") {
      long condition = 0;
      // The condition is tested now, while assembling, so the same script can give different bytes
      // when the conditions differ. The four zeros are one byte, a two-byte word and one byte.
      Number(tokens[1], 0, 255, condition, fault);
      // A narration whose condition does not hold reads three more operands (b, w, b).
      if (!DemoConditionHolds(static_cast<int>(condition))) commands.insert(commands.end(), {0, 0, 0, 0});
    }
  }
  return true;
}

// Reads the text by itself, without the command table. A line counts only when its first word is
// exactly marker and a number follows, so commented-out markers are passed over; duplicates are
// kept.
std::vector<int> DemoScriptMarkers(const std::string& text) {
  std::vector<int> markers;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    int marker = 0;
    if (words >> name && name == "marker" && words >> marker) markers.push_back(marker);
  }
  return markers;
}
