// Schematic circuit files (.CIR, .MAC) as a whole: recognising a file from its first line,
// reading every section into a circuit document and fixing it up, writing it in 6.00 or in the
// older 5.20 layout, saving, and opening a file into a document without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CCirIO;
class RunStatus;
struct CircuitDocument;

// The highest page number a file may name.
constexpr int kMaxSchematicPage = 32767;

// The screen size written under Screen and compared with the one read (a file written on a
// screen of another size has its window placements ignored). 0 without a display: the file then
// keeps the screen it was read with.
void SetCircuitFileScreenSize(int32_t width, int32_t height);

// Reads the first line. "[Main]" in any case: the Main section is read and the name of the
// section after it is left as the stream's section name; the result is Main's. Otherwise the
// file is of the record format: its version line, product line and maker line are checked
// (15021 for a version other than 4.00 and 5.00 to 5.03, 15009 for a wrong line).
int ReadCircuitHeader(CCirIO& stream);
// ReadCircuitHeader and, for a record-format file, its description line and (5.0x) its font
// table, kept in the stream's load state.
int ReadOldCircuitHeader(CCirIO& stream);

// Reads a circuit file of any version into the (empty) document: the stream is opened on the
// path, the header read, and the rest read by the sectioned or the record-format reader. 0 or
// the error; the stream is left open for the caller to close.
int ReadCircuitFile(CircuitDocument& document, CCirIO& stream, const std::string& path);
// Runs the sectioned reader over the section table (each section's handler, a section no row
// names kept whole) for every section after the header; 0 or the first error.
int BuildCircuitSectionTable(CCirIO& stream);
// Reads every section after the header into the document (BuildCircuitSectionTable), then fixes
// up the document; 0 or the first error.
int ReadCircuitSections(CircuitDocument& document, CCirIO& stream);

// Writes the whole document in version 6.00 (0x60000) or 5.20 (0x50014), through a temporary
// file that replaces the target only when everything was written. 0 or the stream's error.
int WriteCircuitFile(CircuitDocument& document, const std::string& path, int32_t version);
// Saves in 6.00; the document's modified flag is cleared only when the save succeeded.
int SaveCircuitFile(CircuitDocument& document, const std::string& path);
// Saves a copy in 5.20; the document stays as it is.
int SaveCircuitVersion5(CircuitDocument& document, const std::string& path);

// Opens a circuit file into a new document without a window: every open flag that has no
// window to act on is ignored. Components no library has become placeholders (message 15080
// lists them; a quiet open fails with 15080 and leaves the list as the pending error text); the
// nodes are numbered unless kOpenNoRenumber, the numbering's prompt shown on `status`. On success
// `document` holds the new document; on failure it is left as it was. Returns 0, the error
// (quiet), or 15055 after the message.
int OpenCircuitDocument(const std::string& path, int flags, std::unique_ptr<CircuitDocument>& document,
                        RunStatus& status);
// The same into the empty document of a window that already exists (a schematic window's): on
// failure the document is left partly read, for the caller to discard with its window.
int LoadCircuitIntoWindow(CircuitDocument& document, const std::string& path, int flags, RunStatus& status);
