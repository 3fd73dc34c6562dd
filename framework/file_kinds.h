// The kinds of document file the program knows by their extensions, the filter texts of its file
// dialogs, the completion of file names by kind, the default names of new files, and the deletion
// of a list of files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// File kinds.
constexpr int kFileSchematic = 1;
constexpr int kFileSpiceText = 2;
constexpr int kFileModelLibrary = 3;
constexpr int kFileModelData = 4;

// How strictly a kind holds to its extensions when a file is saved.
constexpr int kExtensionAccepted = 0;  // accepted, never forced
constexpr int kExtensionForced = 1;    // the kind's extension is forced
constexpr int kExtensionRequired = 2;  // one of the kind's extensions is required (else CIR)

struct FileKindRow {
  const char* extension;
  int kind;
  int extensionClass;
};

// The rows in search order.
extern const FileKindRow FileKindTable[7];

// Filter kinds: k names string 10120 + k; kFilterAllDocuments joins the document kinds, filter
// files and all files.
constexpr int kFilterAllDocuments = -2;
constexpr int kFilterWaveform = 21;  // string 10141: saving one asks no overwrite question

// A filter text ("description|pattern|..."), by filter kind.
std::string LoadFilterText(int filter_kind);
// The extensions the filter's patterns name ("*.CIR" gives CIR), at most three characters each,
// without repeats (compared without regard to case), at most five.
std::vector<std::string> FilterExtensions(std::string_view filter_text);
// 'CIR', 'MAC' or 'CKT'
std::string JoinExtensionsForMessage(const std::vector<std::string>& extensions);
// Whether a name passes a plain dialog's extension check: no extensions listed, an empty name, a
// pattern ("?" or "*"), no extension, or one of the listed extensions.
bool NameHasListedExtension(std::string_view name, const std::vector<std::string>& extensions);

// Modes of ResolveFileName.
constexpr int kResolveOpen = 1;
constexpr int kResolveSave = 2;
constexpr int kResolveClassify = 0;

// Completes and classifies a file name: opening a name without extension tries the name, then
// each table extension, in the data directory; saving forces the kind's extension and places a
// bare name in the program's current directory. Returns the file kind (a name of no known
// extension is SPICE text), or -1 when opening finds no file (the name is then unchanged).
int ResolveFileName(std::string& name, int mode, int kind);

// The program's current directory (where file dialogs open), the filter chosen last and the
// extension of the name checked last.
const std::string& ProgramCurrentDirectory();
void SetProgramCurrentDirectory(std::string_view directory);
int RememberedFilterIndex();
void SetRememberedFilterIndex(int index);

// The default name of a new file of a window kind (1 "circuit%i.cir", 2 "circuit%i.ckt",
// 3 "lib%i.lbr", in the data directory), from that kind's counter, which then advances.
std::string MakeNewFileName(int kind);
void ResetNewFileCounters();

// Deletes each file; returns those that could not be deleted, with the reason.
struct FileDeleteFailure {
  std::string path;
  std::string reason;
};
std::vector<FileDeleteFailure> DeleteListedFiles(const std::vector<std::string>& paths);
