// The build compiles each library and test program in unity batches: several .cpp files become
// one translation unit, so their anonymous namespaces are one namespace and a using-directive
// reaches the files after it. Which files share a batch changes whenever a file is added, so
// this test checks the whole tree instead of the batches of the day:
// - a name with internal linkage is defined in at most one file of a library or test program;
// - such a name does not hide a namespace-scope name that a program header declares;
// - no .cpp file has a using-directive at namespace scope.
// The scan is lexical: comments, literals and preprocessor lines are dropped, braces are
// tracked, and each declaration at namespace scope gives the name it declares.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The program's folders, as the layer order lists them; their ui/ subfolders form the windowed
// library, the rest the headless one.
constexpr const char* kProgramFolders[] = {
    "platform", "core",      "expr",         "engine",  "models",       "digital",
    "circuit",  "netlist",   "plots",        "filter",  "libraries",    "specialplots",
    "editors",  "circuitfiles", "framework", "app",
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with comments, string and character literals and preprocessor lines blanked out
// (newlines kept), so that only declarations and braces remain.
std::string CodeOnly(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  bool line_start = true;
  while (i < text.size()) {
    const char c = text[i];
    if (line_start) {
      size_t j = i;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
      if (j < text.size() && text[j] == '#') {
        // A preprocessor line, with its continuations.
        while (j < text.size() && text[j] != '\n') {
          if (text[j] == '\\' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
          ++j;
        }
        i = j;
        continue;
      }
    }
    line_start = false;
    if (c == '\n') {
      out += '\n';
      line_start = true;
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
      out += ' ';
    } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
      const size_t open = text.find('(', i + 2);
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = text.find(close, open);
      i = end == std::string::npos ? text.size() : end + close.size();
      out += "\"\"";
    } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      // A literal; a quote after a hex digit is a digit separator (1'000).
      ++i;
      while (i < text.size() && text[i] != c && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
      ++i;
      out += c;
      out += c;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

const std::set<std::string>& Keywords() {
  static const std::set<std::string> words = {
      "alignas", "auto", "bool", "char", "const", "constexpr", "consteval", "constinit", "decltype",
      "double", "else", "enum", "extern", "false", "float", "for", "if", "inline", "int", "long",
      "noexcept", "nullptr", "operator", "return", "short", "signed", "sizeof", "static",
      "static_assert", "static_cast", "struct", "class", "switch", "template", "this", "true",
      "typename", "union", "unsigned", "using", "void", "volatile", "while"};
  return words;
}

bool IsMacroName(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

std::string Squeeze(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out += c;
    }
  }
  return out;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text's identifiers and single punctuation characters, in order.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < text.size();) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (IsWordChar(text[i])) {
      size_t end = i;
      while (end < text.size() && IsWordChar(text[end])) ++end;
      tokens.push_back(text.substr(i, end - i));
      i = end;
    } else {
      tokens.push_back(std::string(1, text[i++]));
    }
  }
  return tokens;
}

// The last identifier of a text, or "".
std::string LastIdentifier(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && !IsWordChar(text[end - 1])) {
    if (!std::isspace(static_cast<unsigned char>(text[end - 1]))) return "";
    --end;
  }
  size_t begin = end;
  while (begin > 0 && IsWordChar(text[begin - 1])) --begin;
  return text.substr(begin, end - begin);
}

// The text without attributes ([[nodiscard]]) and without a leading template header.
std::string WithoutAttributesAndTemplate(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "[[") == 0) {
      const size_t end = text.find("]]", i);
      if (end != std::string::npos) {
        i = end + 1;
        continue;
      }
    }
    out += text[i];
  }
  out = Squeeze(out);
  if (out.starts_with("template")) {
    size_t i = out.find('<');
    int depth = 0;
    for (; i != std::string::npos && i < out.size(); ++i) {
      if (out[i] == '<') ++depth;
      if (out[i] == '>' && --depth == 0) break;
    }
    out = i == std::string::npos || i >= out.size() ? "" : Squeeze(out.substr(i + 1));
  }
  return out;
}

// The names a namespace-scope declaration declares, separated by spaces, or "" when it declares
// none that matters (a qualified definition of a member, a using-declaration, a namespace alias).
std::string DeclaredName(const std::string& raw) {
  const std::string head = WithoutAttributesAndTemplate(raw);
  const std::vector<std::string> tokens = Tokens(head);
  if (tokens.empty()) return "";
  size_t first = tokens[0] == "static" ? 1 : 0;
  if (first < tokens.size()) {
    const std::string& word = tokens[first];
    if (word == "struct" || word == "class" || word == "union" || word == "enum") {
      size_t name = first + 1;
      if (word == "enum" && name < tokens.size() && (tokens[name] == "class" || tokens[name] == "struct")) ++name;
      return name < tokens.size() && IsWordChar(tokens[name][0]) ? tokens[name] : "";
    }
  }
  if (tokens[0] == "using") return tokens.size() > 2 && tokens[2] == "=" ? tokens[1] : "";
  if (tokens[0] == "namespace" || tokens[0] == "extern") return "";
  if (tokens[0] == "typedef") return LastIdentifier(head);
  // A function: the identifier before the first parenthesis, unless an initialiser comes first.
  const size_t equals = head.find('=');
  const size_t paren = head.find('(');
  if (paren != std::string::npos && (equals == std::string::npos || paren < equals)) {
    size_t end = paren;
    while (end > 0 && head[end - 1] == ' ') --end;
    size_t begin = end;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(head[begin - 1])) || head[begin - 1] == '_')) --begin;
    if (begin >= 2 && head.compare(begin - 2, 2, "::") == 0) return "";
    return head.substr(begin, end - begin);
  }
  // Variables: each declarator's name, the last identifier before its initialiser or array
  // bounds, template arguments and initialisers left out (int a = 1, b[2] declares a and b;
  // std::unique_ptr<Entry[]> block declares block).
  std::vector<std::string> declarators(1);
  int depth = 0;
  bool in_initialiser = false;
  for (char c : head) {
    if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
    if (c == '>' || c == ')' || c == ']' || c == '}') depth = depth > 0 ? depth - 1 : 0;
    if (depth == 0 && c == ',') {
      declarators.emplace_back();
      in_initialiser = false;
      continue;
    }
    if (depth == 0 && c == '=') in_initialiser = true;
    if (depth == 0 && !in_initialiser && c != '>' && c != ']') declarators.back() += c;
  }
  std::string names;
  for (const std::string& declarator : declarators) {
    const std::string name = LastIdentifier(declarator);
    if (!name.empty()) names += (names.empty() ? "" : " ") + name;
  }
  return names;
}

struct Declaration {
  std::string name;
  bool internal;  // in an anonymous namespace, or static at namespace scope
  bool global;    // in no named namespace: a name an anonymous one can hide
};

struct FileScan {
  std::vector<Declaration> declarations;
  bool namespace_scope_using_directive = false;
};

FileScan Scan(const std::string& code) {
  enum class Scope { kAnonymousNamespace, kNamedNamespace, kOther };
  FileScan scan;
  std::vector<Scope> scopes;
  size_t statement_start = 0;
  auto at_namespace_scope = [&] {
    return std::all_of(scopes.begin(), scopes.end(), [](Scope s) { return s != Scope::kOther; });
  };
  auto in_anonymous = [&] {
    return std::any_of(scopes.begin(), scopes.end(), [](Scope s) { return s == Scope::kAnonymousNamespace; });
  };
  auto in_named = [&] {
    return std::any_of(scopes.begin(), scopes.end(), [](Scope s) { return s == Scope::kNamedNamespace; });
  };
  auto record = [&](const std::string& head) {
    const std::string squeezed = Squeeze(head);
    if (squeezed.starts_with("using namespace ")) {
      scan.namespace_scope_using_directive = true;
      return;
    }
    const bool is_static = squeezed.starts_with("static ");
    std::istringstream names(DeclaredName(head));
    for (std::string name; names >> name;) {
      if (Keywords().count(name) || IsMacroName(name)) continue;
      scan.declarations.push_back({name, in_anonymous() || is_static, !in_named()});
    }
  };
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '{') {
      const std::string head = code.substr(statement_start, i - statement_start);
      const std::string squeezed = Squeeze(head);
      Scope scope = Scope::kOther;
      const std::vector<std::string> tokens = Tokens(squeezed);
      const size_t count = tokens.size();
      // namespace a::b {  (the name's parts and colons are single tokens)
      size_t named_start = count;
      while (named_start > 0 && (IsWordChar(tokens[named_start - 1][0]) || tokens[named_start - 1] == ":")) {
        if (tokens[named_start - 1] == "namespace") break;
        --named_start;
      }
      const bool named = named_start > 0 && named_start < count && tokens[named_start - 1] == "namespace";
      const bool extern_c = count >= 3 && tokens[count - 3] == "extern" && tokens[count - 2] == "\"" &&
                            tokens[count - 1] == "\"";
      if (squeezed == "namespace" || squeezed.ends_with(" namespace")) {
        scope = Scope::kAnonymousNamespace;
      } else if (named || extern_c) {
        scope = Scope::kNamedNamespace;
      } else if (at_namespace_scope()) {
        record(head);
      }
      scopes.push_back(scope);
      statement_start = i + 1;
    } else if (c == '}') {
      if (!scopes.empty()) scopes.pop_back();
      statement_start = i + 1;
    } else if (c == ';') {
      if (at_namespace_scope()) record(code.substr(statement_start, i - statement_start));
      statement_start = i + 1;
    }
  }
  return scan;
}

fs::path SourceRoot() { return fs::path(QNTR_SOURCE_DIR); }

std::vector<std::string> FilesUnder(const fs::path& root, const std::string& folder, const std::string& extension) {
  std::vector<std::string> files;
  if (!fs::is_directory(root / folder)) return files;
  for (const auto& item : fs::recursive_directory_iterator(root / folder)) {
    if (item.is_regular_file() && item.path().extension() == extension) {
      files.push_back(fs::relative(item.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Each file is scanned once for all the checks.
const FileScan& ScanOf(const fs::path& root, const std::string& file) {
  static std::map<std::string, FileScan> scans;
  auto found = scans.find(file);
  if (found == scans.end()) found = scans.emplace(file, Scan(CodeOnly(ReadFile(root / file)))).first;
  return found->second;
}

bool IsWindowed(const std::string& path) { return path.find("/ui/") != std::string::npos; }

// The build targets whose sources share unity batches, each with its .cpp files.
std::map<std::string, std::vector<std::string>> UnityTargets(const fs::path& root) {
  std::map<std::string, std::vector<std::string>> targets;
  for (const char* folder : kProgramFolders) {
    for (const std::string& file : FilesUnder(root, folder, ".cpp")) {
      if (file.ends_with("/main.cpp")) continue;
      targets[IsWindowed(file) ? "quanterel_windowed" : "quanterel_headless"].push_back(file);
    }
  }
  for (const std::string& file : FilesUnder(root, "tests", ".cpp")) {
    const std::string rest = file.substr(std::string("tests/").size());
    const std::string dir = rest.substr(0, rest.find('/'));
    if (dir == "support" || dir == "ui_support" || rest.find('/') == std::string::npos) continue;
    targets["tests/" + dir + (IsWindowed(rest) ? "_ui" : "")].push_back(file);
  }
  return targets;
}

TEST(UnitySafetyTest, NoInternalNameIsDefinedTwiceInOneTarget) {
  const fs::path root = SourceRoot();
  std::vector<std::string> clashes;
  for (const auto& [target, files] : UnityTargets(root)) {
    std::map<std::string, std::set<std::string>> files_of_name;
    for (const std::string& file : files) {
      for (const Declaration& declaration : ScanOf(root, file).declarations) {
        if (declaration.internal) files_of_name[declaration.name].insert(file);
      }
    }
    for (const auto& [name, where] : files_of_name) {
      if (where.size() < 2) continue;
      std::string line = target + ": " + name + " in";
      for (const std::string& file : where) line += " " + file;
      clashes.push_back(line);
    }
  }
  EXPECT_TRUE(clashes.empty()) << "Names with internal linkage defined in more than one file of a "
                                  "unity-built target (rename one, or share it through a header):\n"
                               << [&] {
                                    std::string all;
                                    for (const std::string& line : clashes) all += "  " + line + "\n";
                                    return all;
                                  }();
}

TEST(UnitySafetyTest, NoInternalNameHidesAHeaderName) {
  const fs::path root = SourceRoot();
  std::map<std::string, std::string> header_names;
  for (const char* folder : kProgramFolders) {
    for (const std::string& header : FilesUnder(root, folder, ".h")) {
      for (const Declaration& declaration : ScanOf(root, header).declarations) {
        if (!declaration.internal && declaration.global) header_names.emplace(declaration.name, header);
      }
    }
  }
  std::vector<std::string> clashes;
  for (const auto& [target, files] : UnityTargets(root)) {
    for (const std::string& file : files) {
      for (const Declaration& declaration : ScanOf(root, file).declarations) {
        const auto found = header_names.find(declaration.name);
        if (declaration.internal && found != header_names.end()) {
          clashes.push_back(file + ": " + declaration.name + " (declared in " + found->second + ")");
        }
      }
    }
  }
  std::sort(clashes.begin(), clashes.end());
  clashes.erase(std::unique(clashes.begin(), clashes.end()), clashes.end());
  std::string all;
  for (const std::string& line : clashes) all += "  " + line + "\n";
  EXPECT_TRUE(clashes.empty()) << "Internal names that hide a header's name in a unity batch:\n" << all;
}

TEST(UnitySafetyTest, NoUsingDirectiveAtNamespaceScope) {
  const fs::path root = SourceRoot();
  std::vector<std::string> files_with_directive;
  for (const auto& [target, files] : UnityTargets(root)) {
    for (const std::string& file : files) {
      if (ScanOf(root, file).namespace_scope_using_directive) files_with_directive.push_back(file);
    }
  }
  std::string all;
  for (const std::string& file : files_with_directive) all += "  " + file + "\n";
  EXPECT_TRUE(files_with_directive.empty())
      << "A using-directive at namespace scope reaches every later file of its unity batch; "
         "qualify the names or move the directive into the function:\n"
      << all;
}

// The scanner itself, on the cases that matter: what counts as internal, what is skipped.
TEST(UnitySafetyTest, ScannerFindsInternalNamesOnly) {
  const std::string code = CodeOnly(R"cpp(
#include "x.h"
#define DOUBLE(x) ((x) * 2)
namespace {
// constexpr int kInComment = 1;
constexpr int kLimit = 3, kOther = Max(1, 2), kTable[2] = {1, 2};
const char* kText = "namespace { int kInString; }";
struct Row { int a; };
bool IsBlank(char c) { return c == ' '; }
TEST(Suite, Name) {}
}  // namespace
static int counter = 0;
int Visible(int x) { return x; }
int Row2::Member() { return 1; }
namespace named { int kNamed = 1; }
using namespace std;
)cpp");
  const FileScan scan = Scan(code);
  std::set<std::string> internal;
  std::set<std::string> external;
  for (const Declaration& declaration : scan.declarations) {
    (declaration.internal ? internal : external).insert(declaration.name);
  }
  EXPECT_EQ(internal, (std::set<std::string>{"kLimit", "kOther", "kTable", "kText", "Row", "IsBlank", "counter"}));
  EXPECT_EQ(external, (std::set<std::string>{"Visible", "kNamed"}));
  EXPECT_TRUE(scan.namespace_scope_using_directive);
}

}  // namespace
