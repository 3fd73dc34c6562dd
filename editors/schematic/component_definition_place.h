// Where the definition of a placed component is, for the Info mode of a schematic: the file its
// FILE attribute names (user sources, file stimuli, PLAs), the circuit file of a macro, the
// .SUBCKT of a subcircuit symbol, the .DEFINE that a STIM, PLA, LOGICEXP, PINDLY or CONSTRAINT
// part names, or the .MODEL its MODEL names. A statement is looked for in the circuit's text
// area, then in its grid texts, then in the file the part names or the model libraries.
#pragma once

#include <cstddef>
#include <string>

class Circuit;
struct GridTextItem;
struct SchematicItem;

enum class DefinitionPlaceKind {
  kNone,             // nothing to show (wires, ground, a kind without definitions)
  kTextLine,         // a line of the circuit's text area, at `textPos`
  kGridText,         // a grid text of the circuit
  kTextFile,         // a text file, opened in a text window at `textPos`
  kCircuitFile,      // a macro's circuit file, opened as a schematic
  kModelLibrary,     // a model library of the program's own format, opened in its window
  kAttributeDialog,  // nothing defines it: the part's attribute dialog
  kFileMissing,      // the file named is not there: `path`
  kDefinitionMissing,  // the .DEFINE or .SUBCKT named is nowhere: `name`
};

struct DefinitionPlace {
  DefinitionPlaceKind kind = DefinitionPlaceKind::kNone;
  size_t textPos = 0;  // the statement's first character, counting line ends as CR LF
  GridTextItem* gridText = nullptr;
  std::string path;
  std::string name;
};

// The definition of the part. `text` is the circuit's text area, `circuit_path` its file (for
// files named relative to it). Model libraries are searched through the circuit's definitions.
DefinitionPlace FindComponentDefinition(Circuit& circuit, const std::string& text, const std::string& circuit_path,
                                        SchematicItem& part);

// What a statement of circuit text names, for the Info mode's double click on a line: a
// subcircuit call (an X line) the library file at its .SUBCKT, .LIB (or .LIBRARY) its model
// library (NOM.LIB when none is named), .INC (or .INCLUDE) its file, .MACRO its macro's circuit
// file. `statement` is the statement's first line, without its comment. kNone for any other text.
DefinitionPlace FindStatementDefinition(Circuit& circuit, const std::string& statement,
                                        const std::string& circuit_path);

// The position in `text` of the first line that begins (after blanks) with the keyword, blanks
// and the name followed by a blank, "(" or the line's end, case ignored; with `crlf_positions`
// each line end counts two characters whatever the text holds. npos when there is none.
size_t FindStatementLine(const std::string& text, const std::string& keyword, const std::string& name,
                         bool crlf_positions = false);
