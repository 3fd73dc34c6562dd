// A schematic document written as a SPICE netlist: the analyses of its plot settings and the
// transfer-function and sensitivity choices its analysis file keeps (the .TF and .SENS lines).
#pragma once

#include <string>

struct CircuitDocument;

class RunStatus;

// 0 or a result code (failures reported). The flattening shows on `status` (null: the program's).
int ExportDocumentToSpice(CircuitDocument& document, int analysisBits, const std::string& fileName, const std::string& title,
                          RunStatus* status = nullptr);
