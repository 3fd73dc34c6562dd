// Reads every #include of the program's sources and fails on an edge that runs up the layer
// order, naming it. The order is the one docs/architecture.md gives; a folder includes only
// folders below it, and headless files never include a windowed header or Qt.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Headless folders from the bottom up. Folders on one rank do not include one another.
struct FolderRank {
  const char* folder;
  int rank;
};
constexpr FolderRank kHeadlessRanks[] = {
    {"platform", 0}, {"core", 1},    {"expr", 2},      {"engine", 3},       {"models", 4},
    {"digital", 5},  {"circuit", 6}, {"netlist", 7},   {"plots", 8},        {"filter", 9},
    {"libraries", 9}, {"specialplots", 9}, {"editors", 9}, {"circuitfiles", 10}, {"framework", 11},
    {"app", 12},
};

// Windowed files (under a ui/ subfolder) sit above every headless one: our layer over Qt, then
// the framework's window bases, then each subsystem's windows in the order of their headless
// folders (the circuit's shape drawing below the editors that draw schematics), then the
// program's shell.
constexpr int kPlatformWindowedRank = 20;
constexpr int kFrameworkWindowedRank = 21;
constexpr int kSubsystemWindowedRank = 30;  // plus the folder's headless rank
constexpr int kAppWindowedRank = 50;
// A program's entry point (main.cpp) starts the windowed program and sits above everything.
constexpr int kEntryPointRank = 60;

struct Layer {
  std::string folder;
  bool windowed;
  int rank;
};

// The layer of a path relative to the source root ("engine/run_status.h"), or none when the path
// is not in a program folder (tests, tools, generated files, system headers).
std::optional<Layer> LayerOf(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string folder = path.substr(0, slash);
  const bool entry_point = path.ends_with("/main.cpp");
  const bool windowed = entry_point || path.find("/ui/") != std::string::npos;
  for (const FolderRank& entry : kHeadlessRanks) {
    if (folder != entry.folder) continue;
    if (!windowed) return Layer{folder, false, entry.rank};
    int rank = entry_point ? kEntryPointRank : kSubsystemWindowedRank + entry.rank;
    if (folder == "platform") rank = kPlatformWindowedRank;
    if (folder == "framework") rank = kFrameworkWindowedRank;
    if (folder == "app" && !entry_point) rank = kAppWindowedRank;
    return Layer{folder, true, rank};
  }
  return std::nullopt;
}

bool IsAllowed(const Layer& from, const Layer& to) {
  if (from.folder == to.folder) return from.windowed || !to.windowed;
  return to.rank < from.rank;
}

std::vector<std::string> SourceFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (const FolderRank& entry : kHeadlessRanks) {
    const fs::path folder = root / entry.folder;
    if (!fs::is_directory(folder)) continue;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
      const std::string extension = item.path().extension().string();
      if (item.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
        files.push_back(fs::relative(item.path(), root).generic_string());
      }
    }
  }
  return files;
}

// The target of an #include line with its opening delimiter ('"' or '<'), or none.
std::optional<std::pair<char, std::string>> IncludeTarget(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return std::nullopt;
  const char close = line[at] == '"' ? '"' : '>';
  const size_t end = line.find(close, at + 1);
  if (end == std::string::npos) return std::nullopt;
  return std::make_pair(line[at], line.substr(at + 1, end - at - 1));
}

// Every edge of the file that breaks the order, as "file includes target" lines.
std::vector<std::string> BadEdges(const fs::path& root, const std::string& file) {
  std::vector<std::string> bad;
  const std::optional<Layer> from = LayerOf(file);
  if (!from) return bad;
  std::ifstream in(root / file);
  std::string line;
  while (std::getline(in, line)) {
    const auto target = IncludeTarget(line);
    if (!target) continue;
    const auto& [delimiter, name] = *target;
    if (delimiter == '"') {
      const std::optional<Layer> to = LayerOf(name);
      if (to && !IsAllowed(*from, *to)) bad.push_back(file + " includes " + name);
    } else if (!from->windowed && name.size() > 1 && name[0] == 'Q' &&
               (std::isupper(static_cast<unsigned char>(name[1])) || name.starts_with("Qt"))) {
      bad.push_back(file + " includes Qt's <" + name + ">");
    }
  }
  return bad;
}

TEST(IncludeOrder, LayerRulesReadTheFoldersAsDocumented) {
  struct Case {
    const char* from;
    const char* to;
    bool allowed;
  };
  const Case cases[] = {
      {"engine/a.cpp", "core/b.h", true},        {"core/a.cpp", "expr/b.h", false},
      {"circuit/a.h", "netlist/b.h", false},     {"netlist/a.cpp", "circuit/b.h", true},
      {"filter/a.cpp", "editors/b.h", false},    {"app/ui/a.cpp", "framework/ui/b.h", true},
      {"framework/ui/a.cpp", "app/ui/b.h", false}, {"engine/a.cpp", "engine/ui/b.h", false},
      {"engine/ui/a.cpp", "engine/b.h", true},   {"engine/ui/a.cpp", "plots/ui/b.h", false},
      {"platform/ui/a.cpp", "core/b.h", true},   {"core/a.cpp", "platform/ui/b.h", false},
      {"app/main.cpp", "app/ui/b.h", true},      {"app/a.cpp", "app/ui/b.h", false},
      {"editors/ui/a.cpp", "circuit/ui/b.h", true}, {"circuit/ui/a.cpp", "editors/ui/b.h", false},
      {"libraries/ui/a.cpp", "editors/ui/b.h", false}, {"editors/ui/a.cpp", "framework/ui/b.h", true},
      {"libraries/ui/a.cpp", "circuit/ui/b.h", true}, {"circuit/ui/a.cpp", "framework/ui/b.h", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAllowed(*LayerOf(c.from), *LayerOf(c.to)), c.allowed) << c.from << " -> " << c.to;
  }
}

TEST(IncludeOrder, NoIncludeRunsUpTheLayerOrder) {
  const fs::path root = QNTR_SOURCE_DIR;
  const std::vector<std::string> files = SourceFiles(root);
  ASSERT_FALSE(files.empty()) << "no sources found under " << root;
  std::string report;
  for (const std::string& file : files) {
    for (const std::string& edge : BadEdges(root, file)) report += edge + "\n";
  }
  EXPECT_TRUE(report.empty()) << "Includes that run up the layer order:\n" << report;
}

}  // namespace
