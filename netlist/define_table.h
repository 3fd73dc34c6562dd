// The definitions of a circuit: .DEFINE (a name and its replacement text), .PARAM (name=value
// pairs) and .FUNC (a name with an argument list and a body), the definitions of the global
// include file and the parameters a subcircuit call passes. One row per scope: 0 the global
// include file and the circuit-wide parameters, 1 the circuit, 2 and up each subcircuit or macro
// instance. The functions that fill and use the table are in netlist/defines.h.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/model_statement.h"

class MessageTextLine;
struct NetlistDefinitions;

// Where a definition came from: the origin kind of its statement (as for model statements, 5 for
// the SPICE writer, -1 for a definition made by program code), its line number in its file and,
// for a circuit object's line, the line itself.
constexpr int32_t kOriginSpiceWriter = 5;
constexpr int32_t kOriginProgram = -1;

struct DefineEntry {
  std::string name;           // the identifier, upper case
  std::string qualifiedName;  // the name qualified with its scope
  // The replacement text, upper case, line ends and blank runs collapsed; a stepping or sweep
  // value's text instead when one applies.
  std::string value;
  int16_t argCount = 0;       // formal arguments of a function-like definition
  bool emptyArgs = false;     // an argument list with no argument: "F()"
  std::vector<std::string> args;
  std::string signature;      // the name and its argument list as written, or the name alone
  int32_t scope = 0;          // the row
  bool movedToGlobal = false; // a .PARAM or .FUNC of the circuit, kept in row 0
  int32_t sourceLine = 0;     // the statement's line number; 0 when none
  const MessageTextLine* sourceItem = nullptr;  // the circuit object the statement came from
  int32_t origin = 0;
  bool isParam = false;       // .PARAM and .FUNC; false for .DEFINE
  // A parameter a subcircuit call passes: like the circuit's parameters it applies only inside
  // braces, so that a keyword of the same name ("W=" of a MOSFET) stays as written.
  bool onlyInBraces = false;
  bool used = false;          // substituted at least once
  std::string lotText;        // the LOT clause between "{" and "}" after .DEFINE; empty when none
  ToleranceRecord tolerance;
  // The value a LOT tolerance varies around (the value as written, read as a number); NaN when
  // that is no number.
  double lotNominal = std::numeric_limits<double>::quiet_NaN();
  double numericValue = 0.0;  // the value read as a number (EvaluateDefinitionValues)
  std::string writtenValue;   // the replacement text as written, before any stepping override

  bool IsFunction() const { return argCount > 0 || emptyArgs; }
};

// The table of one circuit (or of a short-lived user: the filter designer, the expression pages).
class CDefine {
 public:
  CDefine() = default;

  // Frees every entry and row.
  void Clear();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int TotalCount() const { return total_; }
  // The entries of a row; empty for a row that does not exist.
  const std::vector<DefineEntry>& Row(int row) const;
  std::vector<DefineEntry>* MutableRow(int row);
  // Grows the table to `count` rows (rows are never removed but by Clear).
  void EnsureRows(int count);
  // Appends an entry to its row (growing the table); returns it.
  DefineEntry& Append(DefineEntry entry);

  // The index of the definition in the row whose name equals (without case), or -1.
  int FindIndex(int row, std::string_view name) const;
  // The entry of the row whose name equals (without case); null when none.
  DefineEntry* FindDefinition(std::string_view name, int row);

  // Only text inside "{" "}" is expanded (set around the expansion of a subcircuit call's
  // attributes).
  bool bracesOnly = false;
  // The library definitions are not loaded (set by the SPICE writer).
  bool noLibrary = false;

 private:
  std::vector<std::vector<DefineEntry>> rows_;
  int total_ = 0;
};
