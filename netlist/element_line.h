// Element lines of a text circuit: a statement that begins with a letter becomes one part of the
// circuit (a component item with its library component, pin nodes and attributes), exactly as
// if it had been placed on a schematic, so that the part builders treat text parts and
// schematic parts alike. ParseSpiceLine dispatches every statement of the text pass: element
// lines by their first letter, dot commands to DispatchDotCommand.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Circuit;
struct LibraryComponent;
struct NetlistBuildState;
struct NetlistDefinitions;
struct SchematicItem;

// Dispatches one statement of the build's read, whose tokens are in its reader's tokens; the
// part it makes becomes the build's current part. 0, or an error code after the failure was
// reported (15055) or 15002 when memory ran out (not yet shown).
int ParseSpiceLine(NetlistBuildState& build, Circuit& circuit, const std::string& line);

// How dot commands reach their handlers: DispatchDotCommand. Tests put a stand-in here with a
// ScopedOverride.
using DotCommandDispatch = std::function<int(NetlistBuildState&, Circuit&, const std::string&)>;
DotCommandDispatch& DotCommandDispatcher();

// The first component of the loaded component libraries (in library order) whose definition
// code is `code`, through a cache of the ten most recently found; null when none. Code 0
// clears the cache, and so does any library component being destroyed since it was filled.
// The keyword of a frequency-table source's KEYWORD text: MAG 0, DB 1, DEG 2, RAD 3, R_I 4; -1
// for any other word.
int FindFreqKeyword(std::string_view word);

LibraryComponent* FindLibraryComponent(int code);
void ClearComponentCache();

// The temporary component of a definition that element lines use when no loaded library has
// one: kept in a registry of its own, never added to the user's libraries, so that a text
// circuit runs with no component library loaded. Named from the SPICE letter and a number
// ("R1$"), flagged temporary. Null when memory runs out (reported in the window of `defs`).
LibraryComponent* CreateAutoComponent(const NetlistDefinitions* defs, int code);

// The tokens from pos to the end joined into one value text: a blank after a token unless the
// token begins with "(", "=" or ",", or the next one begins with ")", "=" or ",". pos moves to
// the end.
std::string JoinValueTokens(const std::vector<std::string>& tokens, size_t& pos);

// A new component item of the statement the build is reading: on no page, pointing at the
// statement's line, in the scope, named by its PART attribute (none when the name is empty), and
// the build's current part. Null when memory runs out.
SchematicItem* NewStatementPart(NetlistBuildState& build, Circuit& circuit, int scope, std::string_view part_name);

// A new subcircuit call of `pins` pins (all on node 0) in the scope, named, on the temporary
// component that calls of that many pins share. Null when memory runs out.
SchematicItem* NewSubcircuitCallPart(NetlistBuildState& build, Circuit& circuit, int scope, std::string_view part_name,
                                     int pins);

// The temporary components' automatic number back to 1 and the component cache emptied, at the
// start of every read. (Whether a transistor part waits for the kind its model statement names
// is the read's own: SpiceReaderState::ModelBoundPartsPending.)
void ResetElementLineState();

// Re-binds the transistor parts of the scope (NPN, NPN4, NJFET, NMOS) whose MODEL names a model
// statement of the opposite kind (PNP, PJF, PMOS) to that kind, from `first` on (the whole part
// list when null). 0 or an error code (reported).
int BindModelTypedParts(Circuit& circuit, int scope, SchematicItem* first = nullptr);

// The tokens of a coupling line from `first` on into the K part's INDUCTORS, COUPLING and
// MODEL attributes (brace groups count as one token).
void ParseCouplingElement(Circuit& circuit, SchematicItem& part, std::vector<std::string> tokens, size_t first);
