// The program-wide state of the netlist build: the circuit being built, the part a builder is
// building and its main attribute text, the flags the stages leave for each other, and what the
// build hands to the engine. Only one build runs at a time. The build error flag lives in the
// circuit's definitions context.
#pragma once

#include <optional>
#include <string>

class Circuit;
class MessageComponent;
class MessageTextLine;
struct NetlistDefinitions;
struct SchematicItem;

struct NetlistBuildState {
  Circuit* circuit = nullptr;             // the current circuit: the one a build last made current
  SchematicItem* currentPart = nullptr;   // the part being built
  // The expanded (upper-cased) text of the current part's main attribute; none when its kind
  // has no main attribute.
  std::optional<std::string> mainAttributeText;
  bool groundSeen = false;        // a Ground or ANALOG STATE part, or node 0 in a text circuit
  bool initialConditionsGiven = false;  // a .IC statement was given
  bool nodesetGiven = false;            // a .NODESET statement was given
  double reciprocalGmin = 0.0;    // 1 / GMIN: the resistors couplings and DC paths add
  // The schematic part the first error of a run names (the definitions context records a text
  // line or a statement's file and line).
  const SchematicItem* errorPart = nullptr;

  // What the build hands to the engine.
  int unknownCount = 0;            // unknowns of the matrix (doubled for an AC run)
  int vectorByteSize = 0;          // (unknowns + 3) doubles
  int stateVectorLength = 0;       // 4 slots per integrated state
  bool noAnalogNodes = false;
  bool acExpressionsReadCurrents = false;
  bool digitalOptionFlag = false;  // bit 0x4000 of the option word, for the digital engine
};

extern NetlistBuildState NetlistBuild;

// The "DC Path to Ground Check" preference: the build checks every node for a DC path.
extern bool DcPathToGroundCheck;

// Back to the state at program start (tests).
void ResetNetlistBuildState();

// The circuit's definitions context, made on first use (std::bad_alloc when memory runs out).
NetlistDefinitions& CircuitDefinitions(Circuit& circuit);

// No circuit is current any more (its definitions are going).
void ForgetCurrentNetlistCircuit();

// Makes the circuit current: its definitions context becomes the build's, and error messages
// fail its build.
void MakeNetlistCircuitCurrent(Circuit& circuit);

// Marks the current build as failed; whether it has failed.
void SetBuildError();
bool BuildFailed();

// Called for every error message (the message function's netlist hook): fails the current
// build and, once per run while an analysis runs outside a batch run, records where the error
// lies: the part, else the netlist text line.
void DescribeNetlistItem(const MessageComponent* component, const MessageTextLine* line);

// Installs DescribeNetlistItem as the message function's netlist hook.
void InstallNetlistMessageHook();
