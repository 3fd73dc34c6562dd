// Load MC File's work without windows: the failure reports a Monte Carlo analysis wrote into its
// numeric output file (each after a failing run: the line ending in "occurred for the following
// parameters:", then per model a "model for:" line naming its parts and the model statement with
// the run's values), the names of the circuits made for the failing cases (the circuit's title
// cut to fit eight characters with a counter), and the changes that turn a copy of the circuit
// into a failing case: its Monte Carlo off, the case's heading appended to its text, and every
// failing model entered under a new name that the listed parts then use, the statement it
// replaces commented out.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Circuit;
struct CircuitDocument;

// "There were no Monte Carlo failures in the numeric output file for this circuit."
constexpr int kMessageNoMonteCarloFailures = 31132;

struct FailedModel {
  std::string parts;      // the part names after "model for:", blank-separated
  std::string statement;  // the .MODEL statement, continuation lines joined
};

struct FailedCase {
  std::string temperatureLine;  // the last run heading with "Temperature" before the report
  std::string failureLine;      // the "... occurred for the following parameters:" line
  std::vector<FailedModel> models;
};

// The failure reports of a numeric output file, in file order. 0, or the open error.
int ReadMonteCarloFailures(const std::string& path, std::vector<FailedCase>& cases);

// The name of the case circuit `counter` (from 1) for a base title of length u with d digits in
// the counter: the title and the counter when u + d is below 8, else the first 8 - d characters
// of the title and the counter.
std::string FailedCaseName(std::string_view title, int counter);

// The next free case circuit path in the folder: the counter moves on past every name that
// `taken` says is used (a file that exists or a window that shows it); the counter used is left
// in `counter`.
std::string NextFailedCasePath(const std::string& folder, std::string_view title, int& counter,
                               const std::function<bool(const std::string&)>& taken);

// A .MODEL statement's parts: name, the AKO base (empty when none), the type word and the rest.
struct ModelStatementParts {
  std::string name;
  std::string akoBase;
  std::string type;
  std::string rest;
};
// False when the text is no .MODEL statement with a name and a type.
bool SplitFailedModelStatement(std::string_view statement, ModelStatementParts& parts);

// The first component whose part name equals `part` (case ignored): when its kind takes models of
// `model_type`, its MODEL (TIMING MODEL for digital kinds; for model type 31 also I/O MODEL)
// attribute equal to `old_name` becomes `new_name`; then, when `model_text` is given, the line
// ".MODEL <new_name> <model_text>" is appended to the circuit's text. True when an attribute
// changed.
bool SetModelOfParts(Circuit& circuit, std::string_view old_name, std::string_view new_name,
                     const std::string* model_text, std::string_view part, int model_type);

// Whether a model name of a type is defined outside the copy's own texts: in the libraries the
// circuit reads (NOM.LIB and the .LIB files its texts name).
using LibraryModelKnown = std::function<bool(std::string_view name, int model_type)>;

// Turns a copy of the circuit into the failing case: Monte Carlo off for the three analysis
// kinds, the heading "\n;****", the temperature line and the failure line appended to its text,
// and each failing model entered under the first "<name>_<n>" its type does not use yet in the
// circuit's texts nor (when `library_knows` is given) in its libraries, so that no part that uses
// a library model of that name is moved to the failing values; the statement of the old name in
// its texts is commented out and the listed parts move to the new name.
void ApplyFailedCase(CircuitDocument& copy, const FailedCase& failed, const LibraryModelKnown& library_knows = {});

// The model names of a circuit's libraries, as ApplyFailedCase asks for them: the circuit's
// definitions are collected on the first question (so that its .LIB statements register their
// files) and released when the object goes; the names of each model type are searched once.
class CircuitLibraryModels {
 public:
  explicit CircuitLibraryModels(Circuit& circuit) : circuit_(circuit) {}
  ~CircuitLibraryModels();
  CircuitLibraryModels(const CircuitLibraryModels&) = delete;
  CircuitLibraryModels& operator=(const CircuitLibraryModels&) = delete;

  bool Knows(std::string_view name, int model_type);

 private:
  Circuit& circuit_;
  bool collected_ = false;
  std::map<int, std::vector<std::string>> names_;
};
