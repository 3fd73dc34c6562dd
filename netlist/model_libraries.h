// The model libraries of a netlist build: a model, subcircuit or macro that no scope of the
// circuit defines is looked for in the library files the circuit registered (NOM.LIB, its .LIB
// files, binary .LBR model libraries), in registration order. Each library is searched through
// its index file (netlist/library_index.h), which is made again whenever the library or a file
// it includes changed, or when the index is missing, incomplete or damaged; only the statement
// found is read from the library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct NetlistDefinitions;

// What a library search looks for.
enum LibrarySearchMode : int {
  kSearchModel = 1,             // a .MODEL of the type and name: parsed into the table, its row
  kSearchSubcircuit = 2,        // a .SUBCKT by name: its position, the file's name in `output`
  kSearchMacroText = 3,         // a .MACRO by name: 0, the statement after its name in `output`
  kSearchModelNames = 4,        // every .MODEL name of the type into `names`; -1
  kSearchModelInLibrary = 6,    // as kSearchModel, in the library at `libraryIndex` only
  kSearchSubcircuitInLibrary = 8,  // as kSearchSubcircuit, in the library at `libraryIndex` only
  kSearchMacroFile = 9,         // a .MACRO by name: 0, the file's name in `output`
  kSearchDefinitions = 7,       // every .PARAM and .FUNC defined in `scope`; -1
  kSearchDefinitionsOfFile = 11,  // as kSearchDefinitions, of the library file `file` only
};

struct LibrarySearch {
  int mode = kSearchModel;
  int type = 0;             // model type (model modes)
  std::string name;         // upper case
  int libraryIndex = -1;    // the registered library the single-library modes search
  std::string file;         // kSearchDefinitionsOfFile: the library's name
  int scope = 1;            // the definition modes: the scope the definitions are made in
  std::string output;
  std::vector<std::string> names;
  int32_t lastLine = 0;     // the line number of the last record read
  int error = 0;            // 0, or 15055 after a reported error
};

// Searches the registered libraries; the result depends on the mode, -1 when nothing was found.
int SearchModelLibraries(NetlistDefinitions& defs, LibrarySearch& search);

// The row of the model found (appended to the model statement table), or -1.
int FindLibraryModel(NetlistDefinitions& defs, int type, const std::string& name);

// Whether a model record of `record` type answers a search for `searched`: equal types, and the
// BSIM N types for NMOS, the BSIM P types for PMOS.
bool ModelTypeMatches(int searched, int record);

// The full path of a registered library name: quotes and surrounding blanks removed, an empty
// name standing for NOM.LIB; a relative name is looked for beside the circuit's file, in the data
// directory and in the program's data folder, in this order (the data directory's path when none
// holds it).
std::string NormalizeLibraryName(const NetlistDefinitions& defs, std::string_view name);

// Where the index of the library with this full path lives: the user's cache folder, named by
// the path, with the extension INX (IXC for .CIR, IXL for .LBR, IXK for .CKT).
std::string MakeLibraryIndexName(const std::string& library_path);

// Whether a library file may be indexed as it is on disk: 0 when it is the circuit's own file,
// when no window has it open, or when its window holds no unsaved edits. Otherwise the user is
// asked to save it (10879): OK saves the window's text and gives the save's result, Cancel 15055.
int CheckLibraryFileSaved(NetlistDefinitions& defs, const std::string& library_path);

// Makes the index of a library anew and writes it; 0 or 15055 (reported). The records go to
// `records` even when the index file cannot be written.
struct LibraryIndexRecord;
int GenerateLibraryIndex(NetlistDefinitions& defs, const std::string& library_path,
                         std::vector<LibraryIndexRecord>& records);

// The indexes a build loaded, one per registered library: read once per build, dropped with
// the build's library list (FreeLibraryFileList).
struct LibraryIndexCache;
void FreeLibraryFileList(NetlistDefinitions& defs);
