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
struct SchematicItem;

// Dispatches one statement whose tokens are in StatementTokens(). 0, or an error code after
// the failure was reported (15055) or 15002 when memory ran out (not yet shown).
int ParseSpiceLine(Circuit& circuit, const std::string& line);

// How dot commands reach their handlers: DispatchDotCommand. Tests put a stand-in here with a
// ScopedOverride.
std::function<int(Circuit&, const std::string&)>& DotCommandDispatcher();

// The first component of the loaded component libraries (in library order) whose definition
// code is `code`, through a cache of the ten most recently found; null when none. Code 0
// clears the cache, and so does any library component being destroyed since it was filled.
LibraryComponent* FindLibraryComponent(int code);
void ClearComponentCache();

// The temporary component of a definition that element lines use when no loaded library has
// one: kept in a registry of its own, never added to the user's libraries, so that a text
// circuit runs with no component library loaded. Named from the SPICE letter and a number
// ("R1$"), flagged temporary. Null when memory runs out (reported).
LibraryComponent* CreateAutoComponent(int code);

// The tokens from pos to the end joined into one value text: a blank after a token unless the
// token begins with "(", "=" or ",", or the next one begins with ")", "=" or ",". pos moves to
// the end.
std::string JoinValueTokens(const std::vector<std::string>& tokens, size_t& pos);

// A new component item of the statement being read: on no page, pointing at the statement's
// line, in the scope, named by its PART attribute (none when the name is empty), and the build's
// current part. Null when memory runs out.
SchematicItem* NewStatementPart(Circuit& circuit, int scope, std::string_view part_name);

// The per-build state of the element handlers: the automatic part number back to 1, and
// whether a transistor part waits to be bound to the kind its model statement names.
void ResetElementLineState();
bool ModelBoundPartsPending();

// Re-binds the transistor parts of the scope (NPN, NPN4, NJFET, NMOS) whose MODEL names a model
// statement of the opposite kind (PNP, PJF, PMOS) to that kind, from `first` on (the whole part
// list when null). 0 or an error code (reported).
int BindModelTypedParts(Circuit& circuit, int scope, SchematicItem* first = nullptr);

// The tokens of a coupling line from `first` on into the K part's INDUCTORS, COUPLING and
// MODEL attributes (brace groups count as one token).
void ParseCouplingElement(Circuit& circuit, SchematicItem& part, std::vector<std::string> tokens, size_t first);
