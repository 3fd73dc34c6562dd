// The model side of the component attribute dialog: the names of the models a component may
// name, the parameters of the model it names (from the circuit's .MODEL statement, a library, or
// the type's defaults) for editing, and the edited model written back into the circuit as a
// .MODEL statement: in place of the statement in the circuit's text area or grid text, or added to
// the text area when the model came from a library or had no statement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Circuit;
struct SchematicItem;
struct AttributeModelSettings;

// The model of one name and type as the parameter panel edits it: the row names, the value
// texts, and which rows the statement gives (a row the user edits becomes given).
struct ModelParameterSet {
  int type = -1;
  std::string name;          // upper case
  std::string source;        // "Source:<file>", or "In Memory" without a statement
  bool fromCircuit = false;  // the statement is the circuit's own
  std::vector<std::string> names;
  std::vector<std::string> texts;
  std::vector<double> values;
  std::vector<uint8_t> given;
  bool modified = false;

  bool Empty() const { return names.empty(); }
  // Stores a typed value into a row; whether it changed.
  bool SetText(int row, const std::string& text);
  // The same for a value the user typed: a number or constant expression the type accepts for
  // the row ("undefined" for a row without a default); a value it refuses is shown in a message
  // and changes nothing (false).
  bool StoreTypedText(int row, const std::string& text);
};

// The LEVEL rule of the MOSFET models: whether a level fits the model's type (levels 1 to 3 the
// NMOS and PMOS types, 4, 5 and 8 the BSIM pairs; without a statement levels 1 to 3 fit), and
// the type a level switches to for a component of the NMOS or PMOS side (-1: none).
bool IsMosfetModelType(int type);
bool ModelLevelFits(int type, bool has_statement, int level);
int ModelTypeForLevel(int component_type, int level);
// The LEVEL typed: its whole number, 1 for "UNDEFINED".
int TypedModelLevel(const std::string& text);
// The set becomes the defaults of another type, keeping its name and source; false when the
// type gives no parameters.
bool ResetModelParameters(Circuit& circuit, int type, ModelParameterSet& set);

// Sets up the circuit's definitions so that its model statements and libraries can be searched;
// false after a reported error.
bool CollectAttributeDialogDefinitions(Circuit& circuit);
// Releases what CollectAttributeDialogDefinitions made.
void ReleaseAttributeDialogDefinitions(Circuit& circuit);

// The names of the models of a type the circuit and its libraries know, sorted, each once.
std::vector<std::string> CircuitModelNames(Circuit& circuit, int type);

// Loads the model of the type and name; false when the name is empty or no name, or the model
// gives no parameters.
bool LoadModelParameters(Circuit& circuit, int type, const std::string& name, ModelParameterSet& set);

// The .MODEL statement of the set (given rows only), lines continued with "+ ".
std::string ModelStatementText(const ModelParameterSet& set);

// Writes the set into the circuit (the circuit's text area or the grid text that holds the
// statement). 0, or 15055 when the statement cannot be made.
int SaveModelParameters(Circuit& circuit, ModelParameterSet& set);

// The model check of the dialog's OK for the copy of a component: a model name given must be a
// valid name; a newly chosen name that only a library holds is copied into the circuit's text
// area; an empty name passes only when the kind's model is optional. False after the message.
bool CheckComponentModel(Circuit& circuit, const AttributeModelSettings& settings, const SchematicItem& copy,
                         bool name_changed);
