/*
 * Works out which kind of file a name stands for and completes names for opening and saving.
 * ResolveFileName relies on FileKindTable: it tries the table's extensions for a bare name,
 * corrects a save name by the rows of the wanted kind and looks up the resulting kind. The filter
 * helpers turn dialog filter texts into extension lists and check names against them. One static
 * state holds the current directory, the filter index and the counters for new names; a
 * program-state reset restores its initial values.
 */
#include "framework/file_kinds.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/case_compare.h"
#include "core/file_names.h"
#include "core/program_state.h"
#include "core/string_table.h"

const FileKindRow FileKindTable[7] = {
    {"CIR", kFileSchematic, kExtensionRequired},
    {"MAC", kFileSchematic, kExtensionRequired},
    {"LBR", kFileModelLibrary, kExtensionForced},
    {"CKT", kFileSpiceText, kExtensionAccepted},
    {"LIB", kFileSpiceText, kExtensionAccepted},
    {"STM", kFileSpiceText, kExtensionAccepted},
    {"MDL", kFileModelData, kExtensionForced},
};

namespace {

constexpr int kFilterStringBase = 10120;
constexpr int kAllDocumentFilters[] = {10121, 10122, 10123, 10124, 10125, 10143};
constexpr size_t kMaxFilterExtensions = 5;
constexpr size_t kFilterExtensionLength = 3;

struct FileKindState {
  // Empty means not set yet; ProgramCurrentDirectory then fills it with the data directory.
  std::string current_directory;
  int filter_index = 0;
  std::array<int, 3> new_file_counters{1, 1, 1};
};

FileKindState& StateFileKinds() {
  static FileKindState state;
  return state;
}

const ProgramStateJoin kFileKindsReset([] { StateFileKinds() = FileKindState{}; });

// The extension of a name without its point; empty when it has none.
std::string ExtensionOf(std::string_view name) {
  const size_t point = FindExtension(name);
  return point == std::string_view::npos ? std::string() : std::string(name.substr(point + 1));
}

bool HasFolderFileKinds(std::string_view name) { return name.find_first_of("/\\") != std::string_view::npos; }

std::string TrimmedFileKinds(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string LoadFilterText(int filter_kind) {
  if (filter_kind != kFilterAllDocuments) return StringText(kFilterStringBase + filter_kind);
  std::string text;
  for (int id : kAllDocumentFilters) text += StringText(id);
  return text;
}

// Collects what follows each "*.", so "*.cir;*.mac" gives cir and mac. An extension is cut after
// three characters, repeats are dropped without regard to case, and nothing is added after the
// fifth.
std::vector<std::string> FilterExtensions(std::string_view filter_text) {
  std::vector<std::string> extensions;
  for (size_t at = filter_text.find("*."); at != std::string_view::npos; at = filter_text.find("*.", at + 2)) {
    std::string extension;
    for (size_t i = at + 2; i < filter_text.size() && extension.size() < kFilterExtensionLength; ++i) {
      const char c = filter_text[i];
      if (c == ';' || c == '|' || c == ')' || c == '*' || c == ' ' || c == '.') break;
      extension += c;
    }
    bool listed = false;
    for (const std::string& known : extensions) listed = listed || EqualsNoCase(known, extension);
    if (!listed && extensions.size() < kMaxFilterExtensions) extensions.push_back(extension);
  }
  return extensions;
}

// Three entries read 'cir', 'mac' or 'lbr', and two read 'cir' or 'mac'. An empty list gives an
// empty text.
std::string JoinExtensionsForMessage(const std::vector<std::string>& extensions) {
  std::string text;
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) text += i + 1 == extensions.size() ? " or " : ", ";
    text += "'" + extensions[i] + "'";
  }
  return text;
}

// Rejects a name only when it has an extension that is not listed. An empty list, an empty name, a
// wildcard or a missing extension passes.
bool NameHasListedExtension(std::string_view name, const std::vector<std::string>& extensions) {
  if (extensions.empty() || name.empty() || name.find_first_of("?*") != std::string_view::npos) return true;
  const std::string extension = ExtensionOf(name);
  if (extension.empty()) return true;
  for (const std::string& listed : extensions) {
    if (EqualsNoCase(listed, extension)) return true;
  }
  return false;
}

// Returns the file kind, or -1 when a name without extension is to be opened and no file is found;
// name then keeps its given text. Otherwise name may come back with a new extension and a full
// path.
int ResolveFileName(std::string& name, int mode, int kind) {
  const std::string given = name;
  if (mode == kResolveOpen && ExtensionOf(name).empty()) {
    std::string path;
    // The name is tried as given before any extension is added. A result of 0 from CircuitFilePath
    // means the file was found.
    bool found = CircuitFilePath(path, given, 0) == 0;
    for (size_t i = 0; !found && i < std::size(FileKindTable); ++i) {
      found = CircuitFilePath(path, given + "." + FileKindTable[i].extension, 0) == 0;
      if (found) name = given + "." + FileKindTable[i].extension;
    }
    if (!found) {
      name = given;
      return -1;
    }
  }
  if (mode == kResolveSave) {
    bool required = false;
    bool matched = false;
    const std::string extension = ExtensionOf(name);
    for (const FileKindRow& row : FileKindTable) {
      if (row.kind != kind) continue;
      if (row.extensionClass == kExtensionRequired) {
        required = true;
        // The loop goes on after a required row because a kind can have several. For "amp.mac" the
        // CIR row only sets required, and the MAC row then sets matched.
        matched = matched || EqualsNoCase(extension, row.extension);
      } else if (row.extensionClass == kExtensionForced) {
        // A forced kind has a single permitted extension, so the one the user typed is replaced
        // without a check.
        ReplaceExtension(name, row.extension);
        break;
      } else {
        break;
      }
    }
    // A schematic named "amp.txt" is saved as "amp.CIR", while "amp.mac" keeps its extension.
    if (required && !matched) ReplaceExtension(name, "CIR");
  }
  // The kind follows the final extension, not the kind asked for: saving "notes.cir" as SPICE text
  // returns kFileSchematic.
  int result = -1;
  const std::string extension = ExtensionOf(name);
  for (const FileKindRow& row : FileKindTable) {
    if (EqualsNoCase(extension, row.extension)) {
      result = row.kind;
      break;
    }
  }
  if (mode == kResolveSave) {
    name = TrimmedFileKinds(name);
    if (!HasFolderFileKinds(name)) {
      std::string directory = ProgramCurrentDirectory();
      if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') directory += '/';
      name = directory + name;
    } else {
      std::string path;
      // The result is not checked, since a file to be saved need not exist yet.
      CircuitFilePath(path, name, 0);
      name = path;
    }
  }
  // An unknown extension counts as SPICE text, so -1 is left for the failed search above.
  if (result == -1) result = kFileSpiceText;
  if (mode == kResolveOpen) {
    std::string path;
    // A name given with an extension is not checked for existence here; the caller learns of a
    // missing file when opening it.
    CircuitFilePath(path, name, 0);
    name = path;
  }
  return result;
}

// Returns a reference into the shared state, so a later SetProgramCurrentDirectory changes what it
// shows. Copy the text to keep it.
const std::string& ProgramCurrentDirectory() {
  if (StateFileKinds().current_directory.empty()) StateFileKinds().current_directory = DataDirectory();
  return StateFileKinds().current_directory;
}

void SetProgramCurrentDirectory(std::string_view directory) { StateFileKinds().current_directory = directory; }

int RememberedFilterIndex() { return StateFileKinds().filter_index; }

void SetRememberedFilterIndex(int index) { StateFileKinds().filter_index = index; }

// Each kind counts on its own, so circuit1.cir and circuit1.ckt can both be handed out. The
// counter advances with every name made, and the disk is not searched for an existing file. A kind
// outside 1-3 gives an empty name.
std::string MakeNewFileName(int kind) {
  if (kind < 1 || kind > 3) return {};
  static constexpr const char* kPatterns[] = {"circuit%d.cir", "circuit%d.ckt", "lib%d.lbr"};
  int& counter = StateFileKinds().new_file_counters[kind - 1];
  char name[64];
  std::snprintf(name, sizeof name, kPatterns[kind - 1], counter);
  ++counter;
  std::string path = name;
  NormalisePath(path, kBaseDataDirectory);
  return path;
}

void ResetNewFileCounters() { StateFileKinds().new_file_counters = {1, 1, 1}; }

// One failure does not stop the run; the remaining paths are still tried.
std::vector<FileDeleteFailure> DeleteListedFiles(const std::vector<std::string>& paths) {
  std::vector<FileDeleteFailure> failures;
  for (const std::string& path : paths) {
    std::error_code error;
    const std::filesystem::path file(path);
    // Folders are refused first because std::filesystem::remove would delete an empty one.
    if (std::filesystem::is_directory(file, error)) {
      failures.push_back({path, "is a folder"});
      continue;
    }
    if (!std::filesystem::remove(file, error)) {
      // For a missing file remove returns false without setting an error, so that case needs its
      // own text.
      failures.push_back({path, error ? error.message() : "no such file"});
    }
  }
  return failures;
}
