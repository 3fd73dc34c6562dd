#include "netlist/model_libraries.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/message_buttons.h"
#include "core/open_text_source.h"
#include "core/show_message.h"
#include "engine/run_context.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/model_statement_scan.h"
#include "netlist/library_index.h"
#include "netlist/model_statement.h"
#include "netlist/model_text_writer.h"
#include "netlist/netlist_build_state.h"
#include "platform/system/file_lookup.h"
#include "platform/system/locations.h"

namespace fs = std::filesystem;

struct LibraryIndexCache {
  struct Entry {
    std::string path;  // the library's full path
    bool loaded = false;
    std::vector<LibraryIndexRecord> records;
  };
  std::vector<Entry> entries;
  std::deque<Entry> extra;  // libraries searched for their definitions only, not listed
};

namespace {

constexpr int kStrayEndsId = 30500;
// "File %s has been edited and must be saved before generating an Index file. ..."
constexpr int kSaveBeforeIndexId = 10879;
constexpr int kStyleOkCancelWarning = 0x31;             // ".ENDS without its .SUBCKT" in a library
constexpr int kForeignIndexFileId = 30501;      // a file in the index's place is no index
constexpr const char* kDefaultLibraryNameModelLibraries = "NOM.LIB";
// A record whose statement in the file is not the one the record names.
constexpr int kStatementMismatch = -2;

std::error_code ignored;

// The run a search of the definitions serves: the run of the build at work on them (an
// analysis's, a one-off build's), else the thread's own run, for which the editors search
// outside any build. A binary library's conversion texts go to its status, and its models are
// written as wide as its WIDTH.
const RunContext& SearchedForRun(const NetlistDefinitions& defs) {
  const NetlistBuildState* build = DefinitionsRunBuild(defs);
  return build != nullptr && build->servedRun != nullptr ? *build->servedRun : ThreadRun();
}

// A name holding a NUL byte names no file: the system would cut it there, at a folder or at
// another file than the one named.
bool IsBadName(const std::string& path) { return path.find('\0') != std::string::npos; }

bool IsFile(const std::string& path) {
  std::error_code error;
  return !IsBadName(path) && fs::is_regular_file(path, error);
}

// The file's modification time folded into 32 bits: equal times stay equal, and a change
// within the same second still gives another value.
uint32_t FileTimeStamp(const std::string& path) {
  std::error_code error;
  const auto time = fs::last_write_time(path, error);
  if (error) return 0;
  const auto ticks = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
  return static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

// False for anything but a readable file (a folder, a bad name); a read error is no exception.
bool ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  if (!IsFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    text.clear();
    return false;
  }
  return !in.bad();
}

// The logical line at a position of a file, read without the rest of the file: its first line
// and the continuation and comment lines after it. Empty when the file cannot be read there.
std::string ReadStatementAt(const std::string& path, uint32_t position) {
  std::ifstream in(path, std::ios::binary);
  if (!in || !in.seekg(position)) return std::string();
  std::string chunk;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!first) {
      const size_t mark_at = line.find_first_not_of(" \t");
      const char mark = mark_at == std::string::npos ? '\0' : line[mark_at];
      if (mark != '+' && mark != '*' && mark != ';') break;
    }
    first = false;
    chunk += line;
    chunk += '\n';
  }
  return ReadLogicalLineAt(chunk, 0);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) return {};
  return std::vector<uint8_t>(text.begin(), text.end());
}

bool IsBinaryLibraryName(const std::string& path) { return EqualsNoCase(PathExtension(path), ".lbr"); }

// The circuit's own file as the build registered it: its models are in the build's tables
// already.
bool IsCircuitOwnFile(const NetlistDefinitions& defs, const std::string& name) {
  if (name.empty()) return true;
  if (defs.scopes.size() > static_cast<size_t>(kCircuitScope) &&
      EqualsNoCase(name, defs.scopes[kCircuitScope].secondText)) {
    return true;
  }
  return !defs.fileName.empty() && EqualsNoCase(name, defs.fileName);
}

std::string CleanLibraryName(std::string_view name) {
  std::string clean;
  bool blank = false;
  for (const char c : name) {
    if (c == '"') continue;
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      blank = !clean.empty();
      continue;
    }
    if (blank) clean.push_back(' ');
    blank = false;
    clean.push_back(c);
  }
  return clean.empty() ? std::string(kDefaultLibraryNameModelLibraries) : clean;
}

// Writes the index through a temporary file renamed over the old one; the old file is replaced
// only when it is an index itself. False when the index could not be written (the records are
// used from memory then).
bool WriteIndexFile(NetlistDefinitions& defs, const std::string& index_path, const std::string& library_path,
                    const std::vector<LibraryIndexRecord>& records) {
  std::error_code error;
  fs::create_directories(fs::path(index_path).parent_path(), error);
  if (IsFile(index_path)) {
    const std::vector<uint8_t> old = ReadBytes(index_path);
    if (old.size() >= kLibraryIndexHeaderSize && !HasLibraryIndexHeader(old)) {
      ShowMessage("dE", defs.window, kForeignIndexFileId, index_path, library_path);
      return false;
    }
  }
  const std::string temporary = index_path + ".new" + std::to_string(::getpid());
  const std::vector<uint8_t> bytes = SerializeLibraryIndex(records);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      fs::remove(temporary, ignored);
      return false;
    }
  }
  fs::rename(temporary, index_path, error);
  if (error) {
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

// Deletes an index file, but only one that is an index (or too short to be anything); never a
// folder, nor what a bad name would be cut to.
void DeleteIndexFile(const std::string& index_path) {
  if (!IsFile(index_path)) return;
  const std::vector<uint8_t> old = ReadBytes(index_path);
  if (old.size() < kLibraryIndexHeaderSize || HasLibraryIndexHeader(old)) fs::remove(index_path, ignored);
}

// A file named relative to another file's folder (the name compared without regard to case when
// it is not there as written); empty when there is none.
std::string FileBeside(const std::string& file, const std::string& name) {
  const fs::path folder = fs::path(file).parent_path();
  const fs::path exact = folder / name;
  if (IsFile(exact.string())) return exact.lexically_normal().string();
  const fs::path wanted = exact.lexically_normal();
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(wanted.parent_path(), error)) {
    if (EqualsNoCase(entry.path().filename().string(), wanted.filename().string()) && IsFile(entry.path().string())) {
      return entry.path().string();
    }
  }
  return std::string();
}

// The records of one file of the work list; its .LIB files are added to the list.
int IndexOneFile(NetlistDefinitions& defs, const std::string& path, std::vector<std::string>& work,
                 std::vector<LibraryIndexRecord>& records) {
  if (const int error = CheckLibraryFileSaved(defs, path); error != kOk) return error;
  LibraryIndexRecord file;
  file.time = FileTimeStamp(path);
  file.name = path;
  if (IsBinaryLibraryName(path) && IsModelLibraryFile(path)) {
    ModelLibrary library;
    if (ReadModelLibrary(library, path, SearchedForRun(defs).Status(), false) != kOk) return kOk;  // an unreadable library adds nothing
    file.kind = kIndexBinaryLibrary;
    records.push_back(file);
    for (const ModelEntry* e = library.entries.head; e != nullptr; e = e->next) {
      if (e->name.empty()) continue;
      LibraryIndexRecord model;
      model.kind = kIndexModel;
      model.name = UpperCased(e->name);
      model.modelType = static_cast<uint8_t>(e->type);
      records.push_back(std::move(model));
    }
    return kOk;
  }
  std::string text;
  if (!ReadWholeFile(path, text)) {
    SetLastErrorText(path);  // the message shows the pending text
    ShowMessage("dE", defs.window, kErrorFileNotFound);
    return kErrorReported;
  }
  file.kind = kIndexTextFile;
  records.push_back(file);
  std::vector<std::string> includes;
  std::string bad_statement;
  uint32_t bad_line = 0;
  if (IndexLibraryText(text, records, includes, bad_statement, bad_line) != kOk) {
    ShowMessage("dE", defs.window, kStrayEndsId, path, static_cast<int>(bad_line), bad_statement);
    return kErrorReported;
  }
  for (const std::string& include : includes) {
    // An included name is found beside the including file first.
    std::string full = CleanLibraryName(include);
    if (!fs::path(full).is_absolute()) {
      const std::string beside = FileBeside(path, full);
      full = beside.empty() ? NormalizeLibraryName(defs, full) : beside;
    }
    bool listed = false;
    for (const std::string& known : work) listed = listed || known == full;
    if (!listed) work.push_back(full);
  }
  return kOk;
}

// Reads an index file's records; false when the file cannot be read or is not a complete index.
bool LoadLibraryIndex(const std::string& index_path, std::vector<LibraryIndexRecord>& records) {
  return ParseLibraryIndex(ReadBytes(index_path), records);
}

// Loads (or makes) the index of a registered library. 0 or 15055 (reported).
int LoadIndex(NetlistDefinitions& defs, LibraryIndexCache::Entry& entry, bool force) {
  const std::string index_path = MakeLibraryIndexName(entry.path);
  if (!force && IsFile(index_path)) {
    std::vector<LibraryIndexRecord> records;
    std::error_code a;
    std::error_code b;
    const bool stale = fs::last_write_time(entry.path, a) > fs::last_write_time(index_path, b);
    if (!stale && !a && !b && LoadLibraryIndex(index_path, records) && !records.empty() &&
        records.front().name == entry.path) {
      entry.records = std::move(records);
      entry.loaded = true;
      return kOk;
    }
  }
  entry.records.clear();
  if (const int error = GenerateLibraryIndex(defs, entry.path, entry.records); error != kOk) {
    entry.records.clear();
    return error;
  }
  entry.loaded = true;
  return kOk;
}

// Whether every file of the index is unchanged since it was indexed (each file compared once
// per build); a file with unsaved edits in a window is saved first (or, declined, fails the
// search with 15055 in `error`).
bool IndexIsCurrent(NetlistDefinitions& defs, std::vector<LibraryIndexRecord>& records, int& error) {
  error = kOk;
  for (LibraryIndexRecord& r : records) {
    if (!IsIndexFileRecord(r.kind) || r.checked) continue;
    error = CheckLibraryFileSaved(defs, r.name);
    if (error != kOk) return false;
    if (!IsFile(r.name) || FileTimeStamp(r.name) != r.time) return false;
    r.checked = true;
  }
  return true;
}

// Reads the model statement at a record of a text file into the table; its row or -1.
int ReadTextModel(NetlistDefinitions& defs, const LibrarySearch& search, const std::string& file,
                  const LibraryIndexRecord& record) {
  const std::string line = ReadStatementAt(file, record.position);
  // The statement must still be the model the index names: .MODEL, the name, the type word.
  size_t at = 0;
  auto word = [&line, &at] {
    while (at < line.size() && line[at] == ' ') ++at;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '(') ++at;
    return line.substr(start, at - start);
  };
  if (word() != ".MODEL" || word() != search.name) return kStatementMismatch;
  const int type = FindModelTypeByName(word());
  if (type < 0 || !ModelTypeMatches(search.type, type)) return kStatementMismatch;
  StatementSource source;
  source.origin = kOriginTextFile;
  source.line = static_cast<int32_t>(record.line);
  source.fileName = file;
  const size_t before = defs.modelStatements.size();
  if (ParseModelStatement(defs, line, kCircuitScope, source) != kOk || defs.modelStatements.size() == before) {
    return -1;
  }
  return static_cast<int>(defs.modelStatements.size()) - 1;
}

int ReadBinaryModel(NetlistDefinitions& defs, const LibrarySearch& search, const std::string& file,
                    const LibraryIndexRecord& record) {
  ModelLibrary library;
  const RunContext& run = SearchedForRun(defs);
  if (ReadModelLibrary(library, file, run.Status(), false) != kOk) return -1;
  for (const ModelEntry* e = library.entries.head; e != nullptr; e = e->next) {
    if (e->type != record.modelType || !EqualsNoCase(e->name, search.name)) continue;
    // The statement is written as wide as the run the search serves writes its texts.
    std::string text = WriteModelStatement(e->type, 0, run.options.WIDTH, e->values, UpperCased(e->name), {}, {});
    std::erase(text, '\r');
    StatementSource source;
    source.origin = kOriginBinaryLibrary;
    source.fileName = file;
    const size_t before = defs.modelStatements.size();
    if (ParseModelStatement(defs, text, kCircuitScope, source) != kOk || defs.modelStatements.size() == before) {
      return -1;
    }
    defs.modelStatements.back().comment = e->memo;
    return static_cast<int>(defs.modelStatements.size()) - 1;
  }
  return -1;
}

// The statement after ".MACRO name" at a record.
std::string ReadMacroText(const std::string& file, const LibraryIndexRecord& record) {
  std::string line = ReadStatementAt(file, record.position);
  const size_t name_at = line.find(record.name);
  if (name_at == std::string::npos) return std::string();
  if (line.rfind(".MACRO ", 0) != 0) return std::string();
  line.erase(0, name_at + record.name.size());
  while (!line.empty() && line.front() == ' ') line.erase(line.begin());
  return line;
}

// Whether the statement at a record is still the .SUBCKT the record names.
bool SubcircuitAtRecord(const std::string& file, const LibraryIndexRecord& record) {
  const std::string line = ReadStatementAt(file, record.position);
  if (line.rfind(".SUBCKT ", 0) != 0) return false;
  size_t at = 8;
  while (at < line.size() && line[at] == ' ') ++at;
  const size_t end = line.find(' ', at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at) == record.name;
}

enum class Walk { kNotFound, kFound, kRegenerate, kDone };

// Defines the .PARAM or .FUNC statement at a record in the scope. 0 or 15055 (reported).
int DefineFromLibraryFile(NetlistDefinitions& defs, int scope, const std::string& file, const LibraryIndexRecord& record) {
  const std::string statement = ReadStatementAt(file, record.position);
  const auto line = static_cast<int>(record.line);
  if (StartsWithDotKeyword(statement, ".FUNC")) {
    return ParseDefineStatement(defs, statement, scope, line, kOriginLibraryDefinition, ".FUNC");
  }
  if (StartsWithDotKeyword(statement, ".PARAM")) {
    return DefineParams(defs, statement, scope, line, kOriginLibraryDefinition);
  }
  return kOk;  // the file changed under its index: the statement is no definition now
}

// Walks one library's records. `hit` receives the record found and `file` its file.
Walk WalkRecords(NetlistDefinitions& defs, LibrarySearch& search, LibraryIndexCache::Entry& entry,
                 const LibraryIndexRecord*& hit, std::string& file) {
  int saved = kOk;
  if (!IndexIsCurrent(defs, entry.records, saved)) {
    if (saved == kOk) return Walk::kRegenerate;
    search.error = saved;  // a library with unsaved edits that the user would not save
    return Walk::kDone;
  }
  const bool model_mode = search.mode == kSearchModel || search.mode == kSearchModelInLibrary ||
                          search.mode == kSearchModelNames;
  for (const LibraryIndexRecord& r : entry.records) {
    search.lastLine = static_cast<int32_t>(r.line);
    if (IsIndexFileRecord(r.kind)) {
      file = r.name;
      continue;
    }
    if (r.kind == kIndexModel && model_mode) {
      const bool match = ModelTypeMatches(search.type, r.modelType) ||
                         (search.mode == kSearchModelNames && search.type == kModelLateralPnp &&
                          r.modelType == kModelPnp);
      if (!match) continue;
      if (search.mode == kSearchModelNames) {
        search.names.push_back(r.name);
      } else if (r.name == search.name) {
        hit = &r;
        return Walk::kFound;
      }
    } else if (r.kind == kIndexSubcircuit &&
               (search.mode == kSearchSubcircuit || search.mode == kSearchSubcircuitInLibrary) &&
               r.name == search.name) {
      hit = &r;
      return Walk::kFound;
    } else if (r.kind == kIndexMacro && (search.mode == kSearchMacroText || search.mode == kSearchMacroFile) &&
               r.name == search.name) {
      hit = &r;
      return Walk::kFound;
    } else if (r.kind == kIndexDefinition &&
               (search.mode == kSearchDefinitions || search.mode == kSearchDefinitionsOfFile)) {
      if (DefineFromLibraryFile(defs, search.scope, file, r) != kOk) {
        search.error = kErrorReported;
        return Walk::kDone;
      }
    }
  }
  return Walk::kNotFound;
}

LibraryIndexCache& CacheOf(NetlistDefinitions& defs) {
  if (!defs.libraryIndexes) defs.libraryIndexes = std::make_shared<LibraryIndexCache>();
  LibraryIndexCache& cache = *defs.libraryIndexes;
  // The cache follows the registered list, which only grows within a build.
  for (size_t i = cache.entries.size(); i < defs.libraryFiles.size(); ++i) {
    LibraryIndexCache::Entry entry;
    const std::string& name = defs.libraryFiles[i];
    if (!IsCircuitOwnFile(defs, name)) entry.path = NormalizeLibraryName(defs, name);
    // The default library is optional: an installation without it searches the others.
    if (EqualsNoCase(CleanLibraryName(name), kDefaultLibraryNameModelLibraries) && !IsFile(entry.path)) entry.path.clear();
    cache.entries.push_back(std::move(entry));
  }
  return cache;
}

// The search's answer at a hit.
int Answer(NetlistDefinitions& defs, LibrarySearch& search, const std::string& file, uint8_t file_kind,
           const LibraryIndexRecord& hit) {
  switch (search.mode) {
    case kSearchSubcircuit:
    case kSearchSubcircuitInLibrary:
      if (!SubcircuitAtRecord(file, hit)) return kStatementMismatch;
      search.output = file;
      return static_cast<int>(hit.position);
    case kSearchMacroFile:
      search.output = file;
      return 0;
    case kSearchMacroText:
      search.output = ReadMacroText(file, hit);
      return search.output.empty() ? kStatementMismatch : 0;
    default:
      return file_kind == kIndexBinaryLibrary ? ReadBinaryModel(defs, search, file, hit)
                                              : ReadTextModel(defs, search, file, hit);
  }
}

uint8_t FileKindOf(const std::vector<LibraryIndexRecord>& records, const LibraryIndexRecord& hit) {
  uint8_t kind = 0;
  for (const LibraryIndexRecord& r : records) {
    if (&r == &hit) break;
    if (IsIndexFileRecord(r.kind)) kind = r.kind;
  }
  return kind;
}

// Searches one library: -1 when nothing was found there (or after an error in search.error).
int SearchOneLibrary(NetlistDefinitions& defs, LibrarySearch& search, LibraryIndexCache::Entry& entry) {
  if (entry.path.empty()) return -1;
  if (!entry.loaded && LoadIndex(defs, entry, false) != kOk) {
    search.error = kErrorReported;
    return -1;
  }
  // A changed file, or a statement that is not where its record says, makes the index again,
  // once per library and search.
  bool remade = false;
  for (;;) {
    const LibraryIndexRecord* hit = nullptr;
    std::string file;
    const Walk walk = WalkRecords(defs, search, entry, hit, file);
    if (walk == Walk::kDone) return -1;
    if (walk == Walk::kFound) {
      const int answer = Answer(defs, search, file, FileKindOf(entry.records, *hit), *hit);
      if (answer != kStatementMismatch) return answer;
    }
    if (walk == Walk::kNotFound || remade) return -1;
    if (LoadIndex(defs, entry, true) != kOk) {
      search.error = kErrorReported;
      return -1;
    }
    remade = true;
  }
}

}  // namespace

bool ModelTypeMatches(int searched, int record) {
  if (searched == record) return true;
  if (searched == kModelNmos) return record == kModelBsim1N || record == kModelBsim2N || record == kModelBsim3N;
  if (searched == kModelPmos) return record == kModelBsim1P || record == kModelBsim2P || record == kModelBsim3P;
  return false;
}

std::string NormalizeLibraryName(const NetlistDefinitions& defs, std::string_view name) {
  // A text circuit's statements are upper-cased when read: a name is found on disk whatever its
  // case.
  std::string clean = CleanLibraryName(name);
  if (fs::path(clean).is_absolute()) return fs::path(ResolveCaseInsensitive(clean)).lexically_normal().string();
  if (!defs.fileName.empty() && fs::path(defs.fileName).is_absolute()) {
    const std::string beside = ResolveCaseInsensitive((fs::path(defs.fileName).parent_path() / clean).string());
    if (IsFile(beside)) return fs::path(beside).lexically_normal().string();
  }
  // The user's data folder holds the libraries the user keeps (and edits); one it does not hold
  // comes from the program's data folder.
  std::string data = clean;
  if (ResolveDataPath(data) == kOk && IsFile(data)) return data;
  const std::string program = ProgramDataDirectory() + "/" + clean;
  if (IsFile(program)) return program;
  return data;
}

std::string MakeLibraryIndexName(const std::string& library_path) {
  // FNV-1a of the full path names the index; the file's own name follows for the reader's sake.
  uint64_t hash = 1469598103934665603ULL;
  for (const char c : library_path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  const std::string extension = UpperCased(PathExtension(library_path));
  const char* index_extension = extension == ".CIR" ? "IXC" : extension == ".LBR" ? "IXL" : extension == ".CKT" ? "IXK" : "INX";
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return UserCacheDirectory() + "/library-index/" + PathFileTitle(library_path) + "-" + hex + "." + index_extension;
}

int CheckLibraryFileSaved(NetlistDefinitions& defs, const std::string& library_path) {
  if (IsCircuitOwnFile(defs, library_path)) return kOk;
  OpenTextSource* window = FindWindowForFile(library_path);
  if (window == nullptr || !window->IsModified()) return kOk;
  if (ShowMessage("dSE", defs.window, kStyleOkCancelWarning, kSaveBeforeIndexId, library_path) != kButtonOk) {
    return kErrorReported;
  }
  return window->SaveToItsFile();
}

int GenerateLibraryIndex(NetlistDefinitions& defs, const std::string& library_path,
                         std::vector<LibraryIndexRecord>& records) {
  records.clear();
  const std::string index_path = MakeLibraryIndexName(library_path);
  if (!IsFile(library_path)) {
    DeleteIndexFile(index_path);
    SetLastErrorText(library_path);  // the message shows the pending text
    ShowMessage("dE", defs.window, kErrorFileNotFound);
    return kErrorReported;
  }
  try {
    std::vector<std::string> work{library_path};
    for (size_t i = 0; i < work.size(); ++i) {
      const std::string path = work[i];  // the list grows while it is walked
      if (const int error = IndexOneFile(defs, path, work, records); error != kOk) {
        DeleteIndexFile(index_path);
        records.clear();
        return error;
      }
    }
  } catch (const std::bad_alloc&) {
    records.clear();
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
  if (records.empty() || records.front().name != library_path) {
    // A library that cannot be read as such (an unreadable binary library) still gets its
    // file record, so that the index names it.
    LibraryIndexRecord file;
    file.kind = kIndexTextFile;
    file.time = FileTimeStamp(library_path);
    file.name = library_path;
    records.insert(records.begin(), file);
  }
  WriteIndexFile(defs, index_path, library_path, records);
  return kOk;
}

int SearchModelLibraries(NetlistDefinitions& defs, LibrarySearch& search) {
  search.error = kOk;
  if (search.mode == kSearchModelNames) search.names.clear();
  LibraryIndexCache& cache = CacheOf(defs);
  const bool single = search.mode == kSearchModelInLibrary || search.mode == kSearchSubcircuitInLibrary;
  if (search.mode == kSearchDefinitionsOfFile) {
    // The file's entry, or one made for this search only (the build's list stays as it is).
    // The circuit's own text is read already; a scope whose file is no file on disk (a text
    // held only in a window) has no library definitions.
    if (IsCircuitOwnFile(defs, search.file) || EqualsNoCase(search.file, defs.windowTitle)) return -1;
    const std::string path = NormalizeLibraryName(defs, search.file);
    if (!IsFile(path)) return -1;
    LibraryIndexCache::Entry* entry = nullptr;
    for (LibraryIndexCache::Entry& e : cache.entries) {
      if (e.path == path) entry = &e;
    }
    if (entry == nullptr) {
      cache.extra.emplace_back();
      entry = &cache.extra.back();
      entry->path = path;
    }
    return SearchOneLibrary(defs, search, *entry);
  }
  size_t first = 0;
  size_t last = cache.entries.size();
  if (single) {
    if (search.libraryIndex < 0 || static_cast<size_t>(search.libraryIndex) >= cache.entries.size()) return -1;
    first = static_cast<size_t>(search.libraryIndex);
    last = first + 1;
  }
  for (size_t i = first; i < last; ++i) {
    const int answer = SearchOneLibrary(defs, search, cache.entries[i]);
    if (answer != -1 || search.error != kOk) return answer;
  }
  return -1;
}

int FindLibraryModel(NetlistDefinitions& defs, int type, const std::string& name) {
  LibrarySearch search;
  search.mode = kSearchModel;
  search.type = type;
  search.name = name;
  const int row = SearchModelLibraries(defs, search);
  if (search.error != kOk) defs.buildError = true;
  return row;
}

void FreeLibraryFileList(NetlistDefinitions& defs) {
  defs.libraryFiles.clear();
  defs.libraryIndexes.reset();
}
