// Reads the program's sources and lists their plug-in points by the three forms of
// docs/architecture.md: abstract interfaces (a class with a pure virtual function), constant
// tables with function columns, and build-stage stubs in their own *_stub.cpp files. It fails on
// a fourth form, naming the file and the name:
//   - a function pointer or std::function variable at namespace scope (a lone hook that some
//     code sets and another calls), or a static one behind an accessor;
//   - a program-wide instance of a struct whose members are function pointers or std::function
//     (a bag of hooks);
//   - a table of function pointers that is not constant (a registry filled at run time).
// Callbacks an object owns (a dialog's std::function member, a parameter) are not plug-ins. A
// function pointer or std::function type named by a `using` alias counts as what it names.
//
// It also fails on a plug-in point that only tests set: a setter of a service (an interface, a
// hook alias, a bag of hooks or a std::function) or an accessor of one that hands out a
// reference to assign, which no source of the program calls or assigns. What only tests set is a
// seam the program never uses.
//
// A few hooks older than this rule are listed below until each takes one of the three forms;
// the list only shrinks: a listed hook that is gone fails the test too, so its entry goes with
// it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPluginScanFolders[] = {"platform", "core",     "expr",         "engine",  "models",
                                           "digital",  "circuit",  "netlist",      "plots",   "filter",
                                           "libraries", "specialplots", "editors", "circuitfiles",
                                           "framework", "app"};

// Hooks of the fourth form that have not yet moved to one of the three, as "file: name".
const std::set<std::string> kHooksStillToMove = {
    "circuit/component_group.cpp: ComponentGroupsChanging",
    "circuit/component_group.h: ComponentGroupsChanging",
    "circuit/shape_rubber_band.cpp: band",
    "core/message_routes.cpp: routes",
    // The reset joins of ResetProgramState (docs/architecture.md, "Services and program-wide
    // state").
    "core/program_state.cpp: resets",
    "expr/expr_evaluator.cpp: installedHooks",
    "framework/ui/message_box.cpp: hook",
    "netlist/element_line.cpp: dispatcher",
    "platform/ui/modal_run.cpp: hook",
};

// Test seams older than the rule against plug-in points that only tests set: modal dialogs and
// message boxes answered by a test, and the dot-command dispatcher that fixtures replace with
// stand-ins. The list only shrinks.
const std::set<std::string> kSetOnlyByTestsStillToMove = {
    "DotCommandDispatcher",
    "SetMessageBoxTestHook",
    "SetModalDialogTestHook",
};

struct PluginSource {
  std::string path;  // relative to the source root
  std::vector<std::string> lines;  // with // comments removed
};

std::vector<PluginSource> ReadSourcesUnder(const fs::path& root, std::initializer_list<const char*> folders) {
  std::vector<PluginSource> files;
  for (const char* folder : folders) {
    const fs::path dir = root / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
      const std::string extension = item.path().extension().string();
      if (!item.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      PluginSource file{fs::relative(item.path(), root).generic_string(), {}};
      std::ifstream in(item.path());
      std::string line;
      while (std::getline(in, line)) {
        if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
        file.lines.push_back(line);
      }
      files.push_back(std::move(file));
    }
  }
  std::sort(files.begin(), files.end(), [](const PluginSource& a, const PluginSource& b) { return a.path < b.path; });
  return files;
}

std::vector<PluginSource> ReadPluginSources(const fs::path& root) {
  std::vector<PluginSource> files;
  for (const char* folder : kPluginScanFolders) {
    std::vector<PluginSource> more = ReadSourcesUnder(root, {folder});
    files.insert(files.end(), more.begin(), more.end());
  }
  std::sort(files.begin(), files.end(), [](const PluginSource& a, const PluginSource& b) { return a.path < b.path; });
  return files;
}

bool AtTopLevel(const std::string& line) { return !line.empty() && line[0] != ' ' && line[0] != '\t'; }

bool IsConstant(const std::string& line) {
  if (line.find("const") == std::string::npos) return false;
  static const std::regex constant(R"(\b(constexpr|constinit)\b|^\s*(static\s+|extern\s+|inline\s+)*const\b)");
  static const std::regex const_pointer(R"(\(\s*\*\s*const\b)");
  return std::regex_search(line, constant) || std::regex_search(line, const_pointer);
}

// The names that stand for a function type (using X = R (*)(...), using X = std::function<...>)
// and the structs whose members are function pointers or std::function.
struct HookTypes {
  std::set<std::string> pointerAliases;
  std::set<std::string> hookStructs;
};

HookTypes FindHookTypes(const std::vector<PluginSource>& files) {
  static const std::regex alias(R"(\busing\s+(\w+)\s*=\s*([^;=]*\(\s*\*\s*\)\s*\(|std::function\s*<))");
  static const std::regex struct_open(R"(^(struct|class)\s+(\w+)\b[^;]*$)");
  static const std::regex member(R"(^\s+(std::function<.*>\s+\w+\s*(=.*)?;|[\w:<>]+[\s\*&]*\(\s*\*\s*\w+\s*\)\s*\(.*\)\s*(=.*)?;))");
  static const std::regex alias_member(R"(^\s+(\w+)\s+\w+\s*(=.*)?;)");
  HookTypes types;
  for (const PluginSource& file : files) {
    for (const std::string& line : file.lines) {
      std::smatch m;
      if (line.find("using ") != std::string::npos && std::regex_search(line, m, alias)) {
        types.pointerAliases.insert(m[1]);
      }
    }
  }
  for (const PluginSource& file : files) {
    std::string current;  // the struct being read (declared at namespace scope)
    for (const std::string& line : file.lines) {
      std::smatch m;
      const bool opens = line.starts_with("struct ") || line.starts_with("class ");
      if (opens && std::regex_search(line, m, struct_open)) {
        current = m[2];
      } else if (AtTopLevel(line) && line.starts_with("};")) {
        current.clear();
      } else if (!current.empty() &&
                 (line.find("(*") != std::string::npos || line.find("std::function<") != std::string::npos) &&
                 std::regex_search(line, member)) {
        types.hookStructs.insert(current);
      } else if (!current.empty() && std::regex_search(line, m, alias_member) &&
                 types.pointerAliases.contains(m[1])) {
        types.hookStructs.insert(current);
      }
    }
  }
  return types;
}

// Every hook of the fourth form in the file, as "file: name".
std::vector<std::string> FourthFormHooks(const PluginSource& file, const HookTypes& types) {
  static const std::regex pointer_variable(R"(^(extern\s+|static\s+|inline\s+)*[\w:<>, ]+[\s\*&]*\(\s*\*\s*(\w+)\s*\)\s*\()");
  static const std::regex function_variable(R"(^\s*(static\s+|extern\s+|inline\s+)*std::function<.*>\s+(\w+)\s*(=|;|\{))");
  static const std::regex declared_name(R"(\b(\w+)\s*(\[[^\]]*\])?\s*(=|;|\{))");
  std::vector<std::string> hooks;
  for (const std::string& line : file.lines) {
    if (line.find("using ") != std::string::npos || line.find("typedef") != std::string::npos) continue;
    // A class's own definition line names its bases, not variables.
    if (line.starts_with("class ") || line.starts_with("struct ") || line.starts_with("template")) continue;
    if (IsConstant(line)) continue;
    std::smatch m;
    const bool top = AtTopLevel(line);
    // A lone function pointer at namespace scope (not a function returning one: those end in ")"
    // followed by an argument list and a body or ";" on the same line as their name).
    if (top && line.find("(*") != std::string::npos && std::regex_search(line, m, pointer_variable)) {
      const std::string name = m[2];
      const std::string rest = m.suffix();
      if (rest.find(';') != std::string::npos || rest.find('=') != std::string::npos) {
        hooks.push_back(file.path + ": " + name);
      }
      continue;
    }
    // A std::function kept program-wide: at namespace scope or a function's static.
    if (line.find("std::function<") != std::string::npos && std::regex_search(line, m, function_variable) &&
        (top || !m[1].str().empty())) {
      if (top || m[1].str().find("static") != std::string::npos) hooks.push_back(file.path + ": " + m[2].str());
      continue;
    }
    // A variable of a function pointer alias or of a bag of hooks, program-wide.
    const bool is_static = line.find("static ") != std::string::npos;
    if (!top && !is_static) continue;
    for (const std::set<std::string>* names : {&types.pointerAliases, &types.hookStructs}) {
      for (const std::string& type : *names) {
        const size_t at = line.find(type);
        if (at == std::string::npos) continue;
        const bool word_start = at == 0 || !(std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_');
        const size_t end = at + type.size();
        const bool word_end = end >= line.size() || !(std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_');
        if (!word_start || !word_end) continue;
        // The type must be the declaration's own (or its array's element), not a parameter's.
        const std::string before = line.substr(0, at);
        if (before.find('(') != std::string::npos) continue;
        const std::string after = line.substr(end);
        if (after.find('(') != std::string::npos && after.find('(') < after.find_first_of("=;{")) continue;
        if (std::regex_search(after, m, declared_name)) hooks.push_back(file.path + ": " + m[1].str());
      }
    }
  }
  return hooks;
}

// The classes with a pure virtual function: the interfaces of the first form.
std::set<std::string> FindInterfaces(const std::vector<PluginSource>& files) {
  static const std::regex pure_virtual(R"(\bvirtual\b.*=\s*0\s*;)");
  static const std::regex class_name(R"(^(class|struct)\s+(\w+))");
  std::set<std::string> interfaces;
  for (const PluginSource& file : files) {
    std::string current;
    for (const std::string& line : file.lines) {
      std::smatch m;
      if ((line.starts_with("class ") || line.starts_with("struct ")) && std::regex_search(line, m, class_name)) {
        current = m[2];
      }
      if (!current.empty() && line.find("virtual") != std::string::npos && std::regex_search(line, pure_virtual)) {
        interfaces.insert(current);
      }
    }
  }
  return interfaces;
}

// A way the program installs a plug-in point, declared in a header: a setter (Set... or
// Install... taking the service), or an accessor that hands out a reference to the slot.
struct ServicePoint {
  std::string name;
  std::string header;
  bool accessor = false;
};

std::vector<ServicePoint> FindServicePoints(const std::vector<PluginSource>& files, const HookTypes& types,
                                            const std::set<std::string>& interfaces) {
  static const std::regex setter(R"(^(inline\s+)?void\s+((Set|Install)\w*)\s*\((.*)\)\s*[;{])");
  // One parameter: an interface by pointer, or a hook type (alias, bag of hooks) by value or
  // reference.
  static const std::regex parameter_type(R"(^\s*(const\s+)?(\w+)\s*([\*&]?)\s*\w*\s*$)");
  static const std::regex pointer_accessor(R"(^(inline\s+)?(const\s+)?(\w+)\s*\*\s*&\s*(\w+)\(\)\s*[;{])");
  static const std::regex reference_accessor(R"(^(inline\s+)?(\w+)\s*&\s*(\w+)\(\)\s*[;{])");
  static const std::regex function_accessor(R"(^(inline\s+)?std::function<.*>\s*&\s*(\w+)\(\)\s*[;{])");
  auto is_service = [&](const std::string& type) {
    return interfaces.contains(type) || types.pointerAliases.contains(type) || types.hookStructs.contains(type);
  };
  std::vector<ServicePoint> points;
  for (const PluginSource& file : files) {
    if (!file.path.ends_with(".h")) continue;
    for (const std::string& line : file.lines) {
      std::smatch m;
      if (std::regex_search(line, m, setter)) {
        const std::string parameters = m[4];
        std::smatch t;
        // A std::function alone (a comma only inside its angle brackets).
        const size_t comma = parameters.rfind(',');
        const bool function = parameters.starts_with("std::function<") &&
                              (comma == std::string::npos || comma < parameters.rfind('>'));
        const bool service =
            function || (std::regex_search(parameters, t, parameter_type) &&
                         (interfaces.contains(t[2]) ? t[3] == "*" : is_service(t[2])));
        if (service) points.push_back({m[2], file.path, false});
      } else if (std::regex_search(line, m, pointer_accessor) && is_service(m[3])) {
        points.push_back({m[4], file.path, true});
      } else if (std::regex_search(line, m, function_accessor)) {
        points.push_back({m[2], file.path, true});
      } else if (std::regex_search(line, m, reference_accessor) &&
                 (types.pointerAliases.contains(m[2]) || types.hookStructs.contains(m[2]))) {
        points.push_back({m[3], file.path, true});
      }
    }
  }
  return points;
}

// Whether the line sets the point: a call of a setter (not its declaration or definition), or an
// assignment through an accessor (directly or by a ScopedOverride).
bool SetsPoint(const std::string& line, const ServicePoint& point) {
  const size_t at = line.find(point.name);
  if (at == std::string::npos) return false;
  const std::regex call("\\b" + point.name + "\\s*\\(");
  if (!std::regex_search(line, call)) return false;
  if (!point.accessor) return !std::regex_search(line, std::regex("\\bvoid\\s+" + point.name + "\\s*\\("));
  return std::regex_search(line, std::regex("\\b" + point.name + "\\(\\)(\\.\\w+)?\\s*=[^=]")) ||
         std::regex_search(line, std::regex("\\{\\s*" + point.name + "\\(\\)\\s*,")) ||
         line.find("ScopedOverride") != std::string::npos;
}

// The points of `points` that no program source sets but a test does ("name: set only by
// tests"), or that nothing sets at all ("name: never set").
std::vector<std::string> PointsNotSetByTheProgram(const std::vector<ServicePoint>& points,
                                                  const std::vector<PluginSource>& program,
                                                  const std::vector<PluginSource>& tests) {
  std::vector<std::string> found;
  for (const ServicePoint& point : points) {
    auto set_in = [&](const std::vector<PluginSource>& files) {
      for (const PluginSource& file : files) {
        for (const std::string& line : file.lines) {
          if (SetsPoint(line, point)) return true;
        }
      }
      return false;
    };
    if (set_in(program)) continue;
    found.push_back(point.name + (set_in(tests) ? ": set only by tests" : ": never set") + " (" + point.header + ")");
  }
  return found;
}

TEST(PluginForms, EveryPlugInPointTakesOneOfTheThreeForms) {
  const fs::path root = QNTR_SOURCE_DIR;
  const std::vector<PluginSource> files = ReadPluginSources(root);
  ASSERT_FALSE(files.empty()) << "no sources found under " << root;
  const HookTypes types = FindHookTypes(files);

  // The three forms found, listed for the reader of the test's output.
  std::map<std::string, std::vector<std::string>> forms;
  const std::set<std::string> interfaces = FindInterfaces(files);
  forms["1 interfaces"].assign(interfaces.begin(), interfaces.end());
  std::vector<std::string> fourth;
  for (const PluginSource& file : files) {
    for (const std::string& line : file.lines) {
      // A constant table whose rows hold functions.
      const bool table = line.find("[]") != std::string::npos || line.find("std::array<") != std::string::npos;
      if (table && line.find('=') != std::string::npos && IsConstant(line)) {
        for (const std::string& type : types.hookStructs) {
          if (line.find(type) == std::string::npos) continue;
          std::vector<std::string>& tables = forms["2 tables"];
          const std::string entry = file.path + ": " + type;
          if (std::find(tables.begin(), tables.end(), entry) == tables.end()) tables.push_back(entry);
        }
      }
    }
    if (file.path.ends_with("_stub.cpp")) forms["3 stage stubs"].push_back(file.path);
    for (const std::string& hook : FourthFormHooks(file, types)) fourth.push_back(hook);
  }
  for (const auto& [form, points] : forms) {
    std::cout << "Form " << form << ": " << points.size() << "\n";
    for (const std::string& point : points) std::cout << "  " << point << "\n";
  }
  EXPECT_FALSE(forms["1 interfaces"].empty());
  EXPECT_FALSE(forms["2 tables"].empty());

  std::string report;
  std::set<std::string> seen;
  for (const std::string& hook : fourth) {
    seen.insert(hook);
    if (!kHooksStillToMove.contains(hook)) report += "  " + hook + "\n";
  }
  EXPECT_TRUE(report.empty()) << "Plug-in points of a fourth form (see docs/architecture.md, \"Plug-ins: three "
                                 "forms\"):\n"
                              << report;
  for (const std::string& listed : kHooksStillToMove) {
    EXPECT_TRUE(seen.contains(listed)) << listed << " is gone: remove its entry from kHooksStillToMove";
  }
}

TEST(PluginForms, EveryPlugInPointIsSetByTheProgramNotOnlyByTests) {
  const fs::path root = QNTR_SOURCE_DIR;
  const std::vector<PluginSource> program = ReadPluginSources(root);
  const std::vector<PluginSource> tests = ReadSourcesUnder(root, {"tests", "fuzz", "bench"});
  ASSERT_FALSE(program.empty());
  ASSERT_FALSE(tests.empty());
  const HookTypes types = FindHookTypes(program);
  const std::vector<ServicePoint> points = FindServicePoints(program, types, FindInterfaces(program));
  std::cout << "Plug-in points installed through a setter or accessor: " << points.size() << "\n";
  for (const ServicePoint& point : points) std::cout << "  " << point.name << " (" << point.header << ")\n";
  EXPECT_FALSE(points.empty());

  std::string report;
  std::set<std::string> seen;
  for (const std::string& point : PointsNotSetByTheProgram(points, program, tests)) {
    const std::string name = point.substr(0, point.find(':'));
    seen.insert(name);
    if (!kSetOnlyByTestsStillToMove.contains(name)) report += "  " + point + "\n";
  }
  EXPECT_TRUE(report.empty()) << "Plug-in points the program never sets (a seam only tests use, or a dead hook):\n"
                              << report;
  for (const std::string& listed : kSetOnlyByTestsStillToMove) {
    EXPECT_TRUE(seen.contains(listed)) << listed << " is set by the program now, or gone: remove its entry";
  }
}

// The alias and only-tests detectors on small pieces of code.
TEST(PluginForms, AliasesOfFunctionTypesAndSeamsOnlyTestsSetAreFound) {
  const std::vector<PluginSource> program = {
      {"ui/opener.h",
       {"using PreviewOpener = std::function<Frame*(const std::string& path)>;",
        "void SetPreviewOpener(PreviewOpener opener);", "using Builder = int (*)(int);",
        "void SetBuilder(Builder builder);", "class Host {", " public:", "  virtual int Ask() = 0;", "};",
        "void SetHost(Host* host);", "Host*& InstalledHost();", "void SetColour(int colour);"}},
      {"ui/opener.cpp", {"void SetPreviewOpener(PreviewOpener opener) { Opener() = opener; }",
                         "  static PreviewOpener opener;", "void SetHost(Host* host) { InstalledHost() = host; }"}},
      {"app/start.cpp", {"  SetHost(&program_host);", "  SetColour(3);"}},
  };
  const std::vector<PluginSource> tests = {
      {"tests/opener_test.cpp", {"  SetPreviewOpener([](const std::string&) { return nullptr; });",
                                 "  InstalledHost() = &fake;"}},
  };
  const HookTypes types = FindHookTypes(program);
  EXPECT_TRUE(types.pointerAliases.contains("PreviewOpener"));
  EXPECT_TRUE(types.pointerAliases.contains("Builder"));
  EXPECT_EQ(FourthFormHooks(program[1], types), std::vector<std::string>{"ui/opener.cpp: opener"});

  const std::vector<ServicePoint> points = FindServicePoints(program, types, FindInterfaces(program));
  std::vector<std::string> names;
  for (const ServicePoint& point : points) names.push_back(point.name);
  EXPECT_EQ(names, (std::vector<std::string>{"SetPreviewOpener", "SetBuilder", "SetHost", "InstalledHost"}));
  // The host is set by the program (through its setter); the opener only by a test; the builder
  // by nobody. An accessor assigned only by tests counts as set by the program when its setter
  // assigns it: the accessor is not the way the program sets it.
  EXPECT_EQ(PointsNotSetByTheProgram(points, program, tests),
            (std::vector<std::string>{"SetPreviewOpener: set only by tests (ui/opener.h)",
                                      "SetBuilder: never set (ui/opener.h)"}));
}

// The detector on small pieces of code: what it takes for a fourth form and what it leaves.
TEST(PluginForms, DetectorTellsHooksFromOwnedCallbacks) {
  struct Case {
    const char* code;
    bool hook;
  };
  const Case cases[] = {
      {"void (*RewireSchematic)(Circuit& circuit, bool request_was_3) = nullptr;", true},
      {"extern std::string (*ChooseName)(const std::string& proposed);", true},
      {"std::function<int(Circuit&)> parseTextCircuit;", true},
      {"  static std::function<void(QDialog&)> hook;", true},
      {"Builder Builders[30] = {};", true},
      {"Hooks installedHooks;", true},
      {"constexpr Builder kBuilders[] = {&BuildResistor};", false},
      {"using Builder = int (*)(const Call& call);", false},
      {"  std::function<void()> onTextChanged;", false},
      {"int Run(const std::function<int(int)>& step);", false},
      {"const Builder* FindBuilder(int code);", false},
      {"double (*Pick(int kind))(double);", false},
  };
  HookTypes types;
  types.pointerAliases = {"Builder"};
  types.hookStructs = {"Hooks"};
  for (const Case& c : cases) {
    const PluginSource file{"x.cpp", {c.code}};
    EXPECT_EQ(!FourthFormHooks(file, types).empty(), c.hook) << c.code;
  }
}

}  // namespace
