// How the netlist build turns each part into devices: the dispatch table by definition code, one
// constant row per kind of part with the builder it calls (netlist/part_builders.h and the
// builders' own files). A kind whose builder has not come yet has a null builder: its parts fail
// the build with a message naming them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class Circuit;
class RunContext;
struct NetlistBuildState;
struct NetlistDefinitions;
struct SchematicItem;

// What a builder is called with.
struct BuilderCall {
  NetlistBuildState* build = nullptr;  // the build the part is built in
  RunContext* run = nullptr;           // the run whose device lists the part's devices join
  Circuit* circuit = nullptr;
  SchematicItem* part = nullptr;
  // The code the builder builds: the part's definition code, the source kind of an independent
  // source, or the s-domain code (31 to 34) of a z-domain Laplace source.
  int code = 0;
  bool zDomain = false;
  // The part's nodes in the builder's order (see the dispatch table); 0 where the row passes
  // ground or the part has no such pin.
  std::array<int32_t, 5> nodes = {};
  // The expanded main attribute text; null when the kind has none.
  const std::string* text = nullptr;
};

// A builder returns 0, or a code after it has reported its failure (which fails the build).
using ComponentBuilder = int (*)(const BuilderCall& call);

// A row of the dispatch table: the codes it covers and how their builder is called.
struct BuilderDispatchRow {
  int16_t firstCode;
  int16_t lastCode;
  ComponentBuilder builder;  // null: the kind cannot be simulated yet
  // For each builder node, the part pin that feeds it; kGroundNode passes node 0.
  std::array<int8_t, 5> pins;
  // The code handed to the builder: a source kind, or one of the kCode* rules.
  int16_t code;
  bool zDomain;
  bool marksGround;  // the part tells the build that the circuit has a ground
};

constexpr int8_t kGroundNode = -1;
constexpr int16_t kCodeOfPart = -1;       // the part's own definition code
constexpr int16_t kCodeOfZDomainPart = -2;  // the part's code less 100

// The call the row's builder gets for the part in the build: the code it builds, the part's
// nodes in the builder's order and the build's main attribute text.
BuilderCall MakeBuilderCall(NetlistBuildState& build, RunContext& run, Circuit& circuit, SchematicItem& part,
                            const BuilderDispatchRow& row);

// The dispatch row of a code; null for codes that build nothing (connection-only parts, NULL,
// Blank, the unnamed kind and the digital primitives).
const BuilderDispatchRow* FindBuilderDispatchRow(int code);

// The text of a part's attribute with the definitions of its scope (in `defs`, the build's)
// expanded, upper-cased (every attribute text a builder reads comes through here); without
// definitions the plain text, upper-cased. False after a reported expansion error or
// the build's out-of-memory exit (the build has failed).
bool ExpandPartAttribute(NetlistDefinitions* defs, SchematicItem& part, int attribute_id, std::string& text);

// Walks the part list in order and builds every live component that is not digital: the main
// attribute is expanded, then the builder of its code is called. Stops at the first failure
// (the circuit's build error flag). The builders work in `build` and add their devices to `run`.
void BuildDevicesFromComponents(NetlistBuildState& build, RunContext& run, Circuit& circuit);
