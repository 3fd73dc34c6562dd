// Reads the command plumbing's sources and checks that command ids are named and each name
// means one thing:
//   - the command table (app/ui/command_table.cpp) and the menu bar's layout
//     (app/ui/main_menu.cpp) write every command id as a named constant, never a number, and
//     never as the name of a dialog template (an id a template shares with a command has a name
//     for each use);
//   - no command map anywhere registers a handler or update handler for a bare number;
//   - no command of the table has a message (a text starting with %E or %W) as its string: the
//     string of a command id is its status-bar prompt, so a message needs an id of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kCommandScanFolders[] = {"platform", "core",      "expr",         "engine",  "models",
                                          "digital",  "circuit",   "netlist",      "plots",   "filter",
                                          "libraries", "specialplots", "editors", "circuitfiles",
                                          "framework", "app"};

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> TreeSourceFiles() {
  std::vector<fs::path> files;
  const fs::path root = QNTR_SOURCE_DIR;
  for (const char* folder : kCommandScanFolders) {
    for (const auto& item : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = item.path().extension().string();
      if (item.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(item.path());
    }
  }
  return files;
}

// The rows of a constant array: the lines between its opening line and the "};" that ends it.
std::vector<std::string> ArrayRows(const std::string& text, const std::string& opening) {
  std::vector<std::string> rows;
  const size_t start = text.find(opening);
  if (start == std::string::npos) return rows;
  std::istringstream lines(text.substr(start + opening.size(), text.find("\n};", start) - start - opening.size()));
  for (std::string line; std::getline(lines, line);) {
    if (line.find('{') != std::string::npos) rows.push_back(line);
  }
  return rows;
}

// The constants the sources define: name and the values it is given.
std::map<std::string, std::set<long>> DefinedConstants() {
  std::map<std::string, std::set<long>> constants;
  const std::regex definition(R"(constexpr int (k\w+) = (\d+);)");
  for (const fs::path& file : TreeSourceFiles()) {
    const std::string text = FileText(file);
    for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
      constants[(*it)[1]].insert(std::stol((*it)[2]));
    }
  }
  return constants;
}

// The string table's texts by id.
std::map<long, std::string> StringTableTexts() {
  std::map<long, std::string> texts;
  for (const auto& item : fs::directory_iterator(fs::path(QNTR_SOURCE_DIR) / "data" / "strings")) {
    std::ifstream in(item.path());
    for (std::string line; std::getline(in, line);) {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos || line.empty() || line[0] < '0' || line[0] > '9') continue;
      texts[std::stol(line.substr(0, tab))] = line.substr(tab + 1);
    }
  }
  return texts;
}

const fs::path kCommandTable = fs::path("app") / "ui" / "command_table.cpp";
const fs::path kMenuLayout = fs::path("app") / "ui" / "main_menu.cpp";

// The id columns of the command table's rows and the menu layout's rows.
std::vector<std::string> IdColumns() {
  std::vector<std::string> columns;
  const fs::path root = QNTR_SOURCE_DIR;
  const std::regex table_row(R"(^\s*\{([^,]+), ([^,]+),)");
  for (const std::string& row : ArrayRows(FileText(root / kCommandTable), "constexpr CommandRow kCommandTable[] = {")) {
    std::smatch match;
    if (!std::regex_search(row, match, table_row)) continue;
    columns.push_back(match[1]);
    columns.push_back(match[2]);
  }
  const std::regex layout_row(R"(^\s*\{\d+, ([^,]+),)");
  for (const std::string& row : ArrayRows(FileText(root / kMenuLayout), "constexpr MenuTemplateItem kMainMenuLayout[] = {")) {
    std::smatch match;
    if (std::regex_search(row, match, layout_row) && match[1] != "0") columns.push_back(match[1]);
  }
  return columns;
}

TEST(CommandNamesTest, CommandTableAndMenuLayoutNameEveryId) {
  const std::vector<std::string> columns = IdColumns();
  ASSERT_GT(columns.size(), 200u) << "the command table or the menu layout was not found";
  const std::regex named(R"(^k\w+( [-+] (k\w+|\d+))*$)");
  for (const std::string& column : columns) {
    EXPECT_TRUE(std::regex_match(column, named)) << "an id written as \"" << column << "\"";
    EXPECT_EQ(column.find("Template"), std::string::npos) << column << " names a dialog template, not a command";
  }
}

TEST(CommandNamesTest, NoCommandMapTakesABareNumber) {
  const std::regex bare(R"(\bMap(Command|Update)(Range)?\(\s*\d)");
  for (const fs::path& file : TreeSourceFiles()) {
    const std::string text = FileText(file);
    std::smatch match;
    if (std::regex_search(text, match, bare)) {
      const size_t line = static_cast<size_t>(std::count(text.begin(), text.begin() + match.position(0), '\n')) + 1;
      ADD_FAILURE() << fs::relative(file, QNTR_SOURCE_DIR).string() << ":" << line << " maps a command by number";
    }
  }
}

TEST(CommandNamesTest, NoCommandOfTheTableHasAMessageAsItsString) {
  const std::map<std::string, std::set<long>> constants = DefinedConstants();
  const std::map<long, std::string> strings = StringTableTexts();
  const std::regex single_name(R"(^k\w+$)");
  int checked = 0;
  for (const std::string& column : IdColumns()) {
    if (!std::regex_match(column, single_name)) continue;
    const auto found = constants.find(column);
    ASSERT_NE(found, constants.end()) << column << " is not defined as a constant";
    for (const long id : found->second) {
      const auto text = strings.find(id);
      ++checked;
      if (text == strings.end()) continue;
      EXPECT_FALSE(text->second.rfind("%E", 0) == 0 || text->second.rfind("%W", 0) == 0)
          << "command " << column << " = " << id << " has the message \"" << text->second << "\" as its string";
    }
  }
  EXPECT_GT(checked, 100);
}

// The id 17309 is both the Shape Editor command and its dialog's template: two names.
TEST(CommandNamesTest, ShapeEditorCommandAndTemplateHaveNamesOfTheirOwn) {
  const std::map<std::string, std::set<long>> constants = DefinedConstants();
  ASSERT_EQ(constants.count("kCommandShapeEditor"), 1u);
  ASSERT_EQ(constants.count("kShapeEditorTemplate"), 1u);
  EXPECT_EQ(constants.at("kCommandShapeEditor"), std::set<long>{17309});
  EXPECT_EQ(constants.at("kShapeEditorTemplate"), std::set<long>{17309});
}

}  // namespace
