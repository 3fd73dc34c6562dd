// Circuit files of versions 4.00 and 5.00 to 5.03: a fixed sequence of comma records after the
// header, read into a circuit document and written in 5.03; the conversions a 4.00 circuit
// needs as a whole; and the hidden copy of a circuit that is already open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CCirIO;
class RunStatus;
struct CircuitDocument;
struct SchematicItem;

// Reads everything after the header of a record-format file (the stream's version says which):
// components, then the rest. A 4.00 file is refused in a hidden load and warned about otherwise.
// 0; or the error, which is shown and turned into 15055 unless the load is quiet.
int ReadOldCircuitBody(CircuitDocument& document, CCirIO& stream);

// Writes the document as a 5.03 file. An empty path writes nothing and gives 0. The file is
// replaced only when everything was written; the modified flag is cleared after that. 0, or
// 15055 after the error was shown. The nodes are numbered first, the prompt shown on `status`.
int WriteOldCircuitFile(CircuitDocument& document, const std::string& path, RunStatus& status);

// The fix-ups of attributes that older files need; also run for sectioned files of 5.20.
void FixOldAttributes(CircuitDocument& document);

// A copy of an open circuit for a hidden load of the same file: its own items, grid texts, pages
// and text area, sharing nothing with the open one. Nodes are numbered (the prompt shown on
// `status`) unless the open flags have kOpenNoRenumber. Null when memory runs out.
std::unique_ptr<CircuitDocument> CopyOpenCircuitToHiddenWindow(const CircuitDocument& open, int32_t open_flags,
                                                               RunStatus& status);

// The conversion of a circuit read from a 4.00 file; its definitions are built on `status` (the
// program's when null).
void ConvertVersion4Circuit(CircuitDocument& document, RunStatus* status = nullptr);
// A 4.00 resistor, inductor or capacitor value's TC and LOT parameters moved into a .MODEL
// statement of the text area; `counter` numbers the models made.
void ConvertVersion4PassiveModel(CircuitDocument& document, SchematicItem& item, int32_t& counter);

// Every "^" becomes "**" (none when the text begins with "^"); true when the text changed.
bool ConvertCaretToPower(std::string& text);
// D(x) becomes Del(x) and d(x) del(x) wherever the letter does not end a longer name.
void ConvertDerivative(std::string& text);
// Each `c` becomes ") v(", then each blank becomes `c`: v(A-B) with '-' becomes v(A)-v(B).
void SplitNodeDifference(std::string& text, char c);
