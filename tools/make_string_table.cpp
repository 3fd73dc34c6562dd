// Build-time tool: merges the readable string-table sources (data/strings/*.txt) into one C++
// source holding a sorted array of {id, text}. Each line of a source is "ID<TAB>text"; blank
// lines and lines starting with '#' are skipped. In the text, \n, \t and \\ stand for a line
// break, a tab and a backslash. A repeated id or a malformed line fails the build.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace {

std::string Unescape(const std::string& text, bool& ok) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) { ok = false; break; }
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: ok = false; break;
    }
  }
  return out;
}

std::string AsCppLiteral(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '?') out += "\\?";  // no trigraphs
    else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_string_table OUTPUT.cpp SOURCE.txt...\n";
    return 2;
  }
  std::map<int, std::pair<std::string, std::string>> rows;  // id -> (text, where)
  for (int a = 2; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    if (!in) { std::cerr << argv[a] << ": cannot open\n"; return 1; }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const std::string where = std::string(argv[a]) + ":" + std::to_string(number);
      const size_t tab = line.find('\t');
      size_t used = 0;
      int id = 0;
      bool ok = tab != std::string::npos && tab > 0;
      if (ok) {
        try { id = std::stoi(line.substr(0, tab), &used); } catch (...) { ok = false; }
        ok = ok && used == tab;
      }
      std::string text = ok ? Unescape(line.substr(tab + 1), ok) : std::string();
      if (!ok) { std::cerr << where << ": expected ID<TAB>text\n"; return 1; }
      auto [it, inserted] = rows.emplace(id, std::make_pair(text, where));
      if (!inserted) {
        std::cerr << where << ": id " << id << " is already defined at " << it->second.second << "\n";
        return 1;
      }
    }
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Generated from data/strings/*.txt by make_string_table. Do not edit.\n"
         "#include \"core/string_table_data.h\"\n\n"
         "const StringTableRow kStringTableRows[] = {\n";
  for (const auto& [id, row] : rows) out << "  {" << id << ", " << AsCppLiteral(row.first) << "},\n";
  if (rows.empty()) out << "  {0, \"\"},\n";
  out << "};\n\nconst int kStringTableRowCount = " << rows.size() << ";\n";
  return out ? 0 : 1;
}
