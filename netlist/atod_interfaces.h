// Interfaces between the analog and the digital engine. After the subcircuit calls of a circuit
// are expanded, every node that joins analog pins and digital pins is split in two: the
// digital pins move to a new digital node (the old name with "$ATOD" appended, or "$DTOA" when a
// digital output drives the node), and a call of an interface subcircuit joins the two. The
// subcircuit is the one the digital part's I/O model names for its interface level (ATODn or
// DTOAn); it gets the part's power and ground nodes and the I/O model's load and drive as
// parameters (CAPACITANCE, DRVH, DRVL). The I/O model's supply subcircuit (DIGPOWER) is called
// once per distinct name. The calls are expanded by the same expansion loop like any other.
#pragma once

#include <string>
#include <string_view>

class Circuit;
class RunContext;
struct NetlistBuildState;
struct NetlistDefinitions;
struct SchematicItem;

// Splits the mixed nodes of the expanded text circuit (its pins still hold node-name entries)
// and appends the interface and supply calls. 0, or 15055 after the report (which fails the
// build). The calls are read in the build's reader; the parts' I/O levels default to the DIGIOLVL
// option of `run`.
int ScanAtoDInterface(NetlistBuildState& build, const RunContext& run, Circuit& circuit);

// The same for a schematic after its macros and subcircuits are expanded (its pins hold node
// numbers): each split node's digital pins move to a new node, and the calls appended are parts
// on node numbers whose bodies the caller expands. A power or ground attribute that names a node
// label of the schematic (or of a macro, in the macro's scope) ties the interface to that node.
int ScanSchematicAtoDInterface(NetlistBuildState& build, const RunContext& run, Circuit& circuit);

// Forgets the supply subcircuits called so far (the start of each expansion).
void ClearInterfaceSupplies(NetlistBuildState& build);

// The interface level of a digital part: its IO_LEVEL, else DIGIOLVL (1 when not positive),
// kept within 1 to 4 (DIGIOLVL of `run`).
int GetComponentIoLevel(NetlistDefinitions& defs, const RunContext& run, SchematicItem& part);

// Whether `word` stands in `text` preceded by a blank or ':' (or the start) and followed by a
// blank, '=' or ';' (or the end).
bool HasParamWord(std::string_view text, std::string_view word);
