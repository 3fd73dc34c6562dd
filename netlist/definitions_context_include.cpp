// The global include file QNTR.INC and the scan of definition texts: the statements of a text
// are read a logical line at a time, and those outside .SUBCKT blocks become definitions of
// the scope.
#include <functional>
#include <new>
#include <vector>

#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "core/text_stream.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/model_statement_scan.h"

namespace {

struct LogicalLineDefinitionsContextInclude {
  std::string text;
  int32_t lineNumber = 0;  // 1-based number of its first physical line
};

// Splits a text into SPICE logical lines: a line and the lines after it that begin with "+"
// (continuations, the "+" becoming a blank), "*" (comment lines, dropped) or ";" (comments).
// Each part is cut at its first ";". The line is upper-cased, its blanks (the joining line
// feeds too) become spaces and it is trimmed; lines left empty are dropped.
std::vector<LogicalLineDefinitionsContextInclude> SplitLogicalLines(const std::string& text) {
  std::vector<LogicalLineDefinitionsContextInclude> lines;
  int32_t number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string physical = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    const char first = physical.empty() ? '\0' : physical[0];
    const bool continues = first == '+' || first == '*' || first == ';';
    if (first == '*') continue;
    if (first == '+') physical[0] = ' ';
    if (const size_t comment = physical.find(';'); comment != std::string::npos) physical.erase(comment);
    if (continues && !lines.empty()) {
      lines.back().text += "\n" + physical;
    } else {
      lines.push_back({physical, number});
    }
  }
  std::vector<LogicalLineDefinitionsContextInclude> result;
  for (LogicalLineDefinitionsContextInclude& line : lines) {
    for (char& c : line.text) {
      c = HasCharClass(static_cast<unsigned char>(c), kClassBlank) ? ' ' : ToUpperChar(c);
    }
    Trim(line.text);
    if (!line.text.empty()) result.push_back(std::move(line));
  }
  return result;
}

bool IsEndsLine(const std::string& line) { return line == ".ENDS" || line.starts_with(".ENDS "); }

}  // namespace

int ScanSubcktDefinitions(NetlistDefinitions& defs, const std::string& text, int scope) {
  const std::string file_name =
      scope >= 0 && scope < static_cast<int>(defs.scopes.size()) ? defs.scopes[scope].fileText : std::string();
  return ScanDefinitionsText(defs, text, scope, file_name, nullptr);
}

int ScanDefinitionsText(NetlistDefinitions& defs, const std::string& text, int scope, const std::string& fileName,
                        const std::function<int(const std::string&, int32_t)>& onInclude) {
  try {
    int depth = 0;
    for (const LogicalLineDefinitionsContextInclude& line : SplitLogicalLines(text)) {
      if (defs.buildError) break;
      if (line.text[0] != '.') continue;
      if (IsEndsLine(line.text)) {
        --depth;
      } else if (line.text.starts_with(".SUBCKT ")) {
        ++depth;
      } else if (StartsWithDotKeyword(line.text, ".DEFINE")) {
        // Defines count at any depth: a .DEFINE inside a .SUBCKT block is still defined.
        if (ParseDefine(defs, line.text, scope, line.lineNumber, 1) != kOk) {
          defs.buildError = true;
          return kErrorReported;
        }
      } else if (depth == 0 && onInclude && IsIncludeStatement(line.text)) {
        if (onInclude(line.text, line.lineNumber) != kOk) {
          defs.buildError = true;
          return kErrorReported;
        }
      } else if (depth == 0) {
        NetlistTextLine* node = defs.textLines.NewItem(0);
        if (node == nullptr) throw std::bad_alloc();
        node->text = line.text;
        node->lineNumber = line.lineNumber;
        node->scope = scope;
        node->fileName = fileName;
        const bool is_function =
            StartsWithDotKeyword(line.text, ".PARAM") || StartsWithDotKeyword(line.text, ".FUNC");
        if (scope == kGlobalIncludeScope && is_function &&
            DefineFunction(defs, *node, -1) != kOk) {
          defs.buildError = true;
          return kErrorReported;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
  return kOk;
}

bool IsIncludeStatement(std::string_view text) {
  return StartsWithDotKeyword(text, ".INCLUDE") || StartsWithDotKeyword(text, ".INC");
}

std::string GetGlobalIncludePath() {
  std::string path = kGlobalIncludeFileName;
  if (ResolveDataPath(path) == kOk) return path;
  const std::string program_file = ProgramFilePath(kGlobalIncludeFileName);
  if (FileExists(program_file) == kOk) return program_file;
  return path;
}

int ReadGlobalIncludeFile(NetlistDefinitions& defs) { return ReadGlobalIncludeFile(defs, GetGlobalIncludePath()); }

int ReadGlobalIncludeFile(NetlistDefinitions& defs, const std::string& path) {
  if (FileExists(path) != kOk) return kOk;  // the file is optional

  CIO stream;
  if (const int error = stream.OpenRead(path); error != kOk) {
    ShowMessage("dE", defs.window, error);
    return kErrorReported;
  }
  stream.LoadLineRange(0, 0, -999);
  std::string text;
  std::string line;
  while (stream.GetLine(line) == kOk) {
    text += line;
    text += '\n';
  }
  const int close_error = stream.Close();
  const int result = ScanSubcktDefinitions(defs, text, kGlobalIncludeScope);
  return result != kOk ? result : close_error;
}
