#include "netlist/macro_files.h"

#include <vector>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "core/text_stream.h"
#include "netlist/definitions_context.h"
#include "netlist/spice_line_source.h"

namespace {

constexpr int kIncludesItselfId = 31060;        // "%EThe file %s includes itself."
constexpr int kTooManyScopeIncludesId = 10907;  // "%EToo many .includes."

// The file an include statement names: the text after its keyword, double quotes made blanks,
// trimmed.
std::string IncludedFileName(const std::string& statement) {
  size_t start = 0;
  while (start < statement.size() && statement[start] != ' ' && statement[start] != '\t' &&
         statement[start] != '"') {
    ++start;
  }
  std::string name = statement.substr(start);
  for (char& c : name) {
    if (c == '"') c = ' ';
  }
  Trim(name);
  return name;
}

// A name without a folder is looked for beside the including file first, then completed in the
// data directory.
std::string ResolveIncludedFile(const std::string& name, const std::string& including) {
  const size_t slash = including.find_last_of("/\\");
  if (!name.empty() && name.find_first_of("/\\") == std::string::npos && slash != std::string::npos) {
    std::string beside = including.substr(0, slash + 1) + name;
    if (NormalisePath(beside, kBaseDataDirectory) == 0 && FileExists(beside) == kOk) return beside;
  }
  std::string path = name;
  if (!path.empty()) ResolveDataPath(path);
  return path;
}

// The file whose statements the scope reads first: the circuit's file for the circuit, else the
// file of the scope's definition.
std::string IncludingFileOfScope(const NetlistDefinitions& defs, int scope) {
  if (scope == kCircuitScope) return defs.fileName;
  if (scope >= 0 && scope < static_cast<int>(defs.scopes.size())) return defs.scopes[static_cast<size_t>(scope)].fileText;
  return std::string();
}

// A file's name with its extension, without its folder.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinChain(const std::vector<std::string>& chain) {
  std::string text;
  for (const std::string& file : chain) {
    if (file.empty()) continue;
    text += (text.empty() ? "" : " -> ") + FileNameOf(file);
  }
  return text;
}

// Reads the file one include statement names; `chain` holds the files being read, the including
// one last.
int ReadIncludedFile(NetlistDefinitions& defs, const std::string& statement, int scope,
                     std::vector<std::string>& chain) {
  const std::string path = IncludedFilePath(statement, chain.back());
  for (const std::string& file : chain) {
    if (file.empty() || !EqualsNoCase(file, path)) continue;
    std::vector<std::string> steps = chain;
    steps.push_back(path);
    ShowMessage("dMME", defs.window, "Text:", statement, "Includes:", JoinChain(steps), kIncludesItselfId,
                FileNameOf(path));
    return kErrorReported;
  }
  if (chain.size() >= static_cast<size_t>(kLineSourceCount)) {
    ShowMessage("dMME", defs.window, "Text:", statement, "Includes:", JoinChain(chain), kTooManyScopeIncludesId);
    return kErrorReported;
  }

  CIO stream;
  if (const int error = stream.OpenRead(path); error != kOk) {
    ShowMessage("dMME", defs.window, "Text:", statement, "File:", chain.back(), error);
    return kErrorReported;
  }
  stream.LoadLineRange(0, 0, kRangeToEndOfFile);
  std::string text;
  std::string line;
  while (stream.GetLine(line) == kOk) {
    text += line;
    text += '\n';
  }
  stream.Close();

  chain.push_back(path);
  const int result = ScanDefinitionsText(defs, text, scope, path, [&](const std::string& nested, int32_t) {
    return ReadIncludedFile(defs, nested, scope, chain);
  });
  chain.pop_back();
  return result == kOk ? kOk : kErrorReported;
}

}  // namespace

std::string IncludedFilePath(const std::string& statement, const std::string& includingFile) {
  return ResolveIncludedFile(IncludedFileName(statement), includingFile);
}

int ReadScopeInclude(NetlistDefinitions& defs, const std::string& line, int scope) {
  if (!IsIncludeStatement(line)) return kOk;
  std::vector<std::string> chain{IncludingFileOfScope(defs, scope)};
  return ReadIncludedFile(defs, line, scope, chain);
}
