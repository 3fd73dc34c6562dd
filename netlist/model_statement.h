// .MODEL statements: each one a netlist build meets (in the circuit's text and grid texts, the
// global include file, include and library files, binary model library entries, expanded
// subcircuits) becomes one row of the circuit's model-statement table. A row keeps the name,
// type, scope and parameter text; the values are read from the text only when a model object
// is made from the row (ParseModelParams).
//
//   .MODEL name [AKO:base] type [(] name=value [LOT[/track][/dist]=tol] ... [)]
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_format.h"
#include "models/model_type_table.h"

class MessageComponent;
class MessageTextLine;
struct NetlistDefinitions;
struct SimModel;

// Where a statement came from; decides how its errors point back to their source.
enum StatementOrigin : int32_t {
  kOriginCircuitObject = 0,     // a schematic grid text or a line of an expanded subcircuit
  kOriginCircuitText = 1,       // the circuit's own text (or a dialog)
  kOriginBinaryLibrary = 2,     // an entry of a binary model library
  kOriginTextFile = 3,          // an include file or a text model library
  kOriginLibraryDefinition = 4  // treated like 1 and 3
};

// The origin of a statement's text as its reader knows it.
struct StatementSource {
  int32_t origin = kOriginCircuitText;
  int32_t line = 0;                           // the line number in a file; 0 when none
  const MessageTextLine* item = nullptr;      // the circuit object, for origins 0 and 4
  std::string fileName;                       // the circuit, include or library file
};

struct ModelStatement {
  std::string name;          // upper case
  int16_t type = 0;          // model type; NMOS (3) or PMOS (16) for every MOSFET statement
  int16_t levelType = 0;     // the type the LEVEL parameter chose; model objects are made with it
  std::string paramText;     // after the type word, enclosing parentheses and top-level commas blanked
  std::string writerText;    // the SPICE netlist writer's copy of the parameter text
  int16_t scope = 0;         // 0 the global include file, 1 the circuit, 2 and up a subcircuit call
  StatementSource source;
  std::optional<std::string> akoName;  // the base model of an AKO clause
  int16_t visiting = 0;      // set while a model object is made from the row (AKO recursion)
  int16_t akoIndex = -1;     // the row of the resolved AKO base; -1 none or not resolved yet
  SimModel* akoModel = nullptr;
  std::vector<uint8_t> givenFlags;  // one per parameter row once an object is made: 1 when given
  int16_t writtenMark = 0;   // set by the SPICE writer once this opamp's macro is written
  std::string comment;       // a model library entry's comment
};

// The LOT and DEV tolerances of one parameter of an analog model object (Monte Carlo).
struct ToleranceRecord {
  double lot = 0.0;            // absolute, with the sign given
  double dev = -1.0;           // absolute magnitude; -1.0 when no DEV tolerance
  uint8_t lotTrack = 255;      // tracking number 0 to 9; 255 none
  uint8_t devTrack = 255;
  uint8_t lotDistribution = 0;  // 0 none given, 1 GAUSS, 2 UNIFORM, 3 WCASE
  uint8_t devDistribution = 0;
};

// The model type a statement's objects are made with: levelType for NMOS and PMOS, else type.
int ObjectModelType(const ModelStatement& row);

// ".model NAME TYPE(...)": how messages name a statement.
std::string FormatModelStatementHead(const ModelStatement& row);

// Adds a row for a text that begins with .MODEL (any other text is ignored: 0). 0, 15055 after
// a reported error, or 15002; on any failure the table is left as it was.
int ParseModelStatement(NetlistDefinitions& defs, std::string_view text, int scope,
                        const StatementSource& source);

// The model type of the first word of a text (followed by a blank), or -1.
int FindModelTypeInStatement(std::string_view text);

// The LEVEL rule: the BSIM type that the LEVEL in a NMOS or PMOS parameter text names (4, 5 or
// 8), else the type itself.
int ModelTypeFromLevelParam(std::string_view paramText, int type);

// Lookups. Names compare exactly (callers pass upper case). The BSIM types search as NMOS/PMOS.
int FindModelStatementInScope(const NetlistDefinitions& defs, int type, int scope, std::string_view name);
// The scope, then each enclosing scope up to the circuit (1) and the global include file (0).
int FindModelStatementUpScopes(const NetlistDefinitions& defs, int type, int scope, std::string_view name);
// The scopes, then the model libraries; an LPNP name not found is looked for as PNP.
int FindModelStatement(NetlistDefinitions& defs, int type, int scope, std::string_view name);

// What the model lookup needs of a placed part (netlist/schematic_part_naming.h adapts a
// schematic item).
class ModelNamingPart {
 public:
  virtual ~ModelNamingPart() = default;
  // The value text of an attribute (kAttrModel, kAttrIoModel); empty when absent.
  virtual std::string AttributeValue(int attributeId) const = 0;
  // The model type of the part's component definition; -1 when it takes none.
  virtual int DefinitionModelType() const = 0;
  virtual int ScopeIndex() const = 0;
  // The component that messages name.
  virtual const MessageComponent* Component() const = 0;
};

// The row of the model that the part's MODEL or I/O MODEL attribute names, or -1 after the
// message "Missing model statement".
int FindPartModel(NetlistDefinitions& defs, const ModelNamingPart& part, int attributeId);
int FindModelStatementOrReport(NetlistDefinitions& defs, const ModelNamingPart& part, int type,
                               int scope, std::string_view name);

// The given-flag of a parameter of the model object's statement; 0 when the model, its statement
// or the flags are absent.
uint8_t GetModelFlagChar(const NetlistDefinitions& defs, const SimModel* model, int position);

// Fills the model object from its statement's parameter text. 0 or an error code (reported);
// the values set before an error stay.
int ParseModelParams(NetlistDefinitions& defs, SimModel& model);

// A tolerance word: LOT or DEV, then optionally "/" and a tracking number, "/" and a
// distribution (GAUSS, UNIFORM, WCASE). The number of characters of the word it used; 0 when the
// word is no tolerance.
struct ToleranceSpec {
  bool isLot = false;
  bool isDev = false;
  int distribution = 0;
  std::string trackText;
};
size_t ParseToleranceSpec(std::string_view word, ToleranceSpec& spec);

// Stores a tolerance value ("5%" of the nominal, or an absolute value) into the record. 0, or
// 11863 when the tracking number is outside 0 to 9.
int SetToleranceRecord(ToleranceRecord& record, double nominal, std::string_view valueText,
                       const ToleranceSpec& spec);

// The consistency checks of pulse sources (P1 <= P2 <= ... <= P5, nearly equal neighbours made
// equal) and GaAsFETs (VMAX below VBI). 0, or 15055 after the message.
int CheckPulseModel(NetlistDefinitions& defs, SimModel& model);
int CheckGasfetModel(NetlistDefinitions& defs, SimModel& model);

// The model warnings that the numeric output reports after a run; the build's definitions keep
// them.
constexpr int32_t kModelWarningUnknownParameter = 1;
constexpr int32_t kModelWarningDuplicateParameter = 2;
// A device model's own warning, its finished text (a "%W" start and the line end included).
constexpr int32_t kModelWarningDeviceText = 5;
// A temperature update's root that went negative (the device temperature in `extra`).
constexpr int32_t kModelWarningTemperature = 3;
struct ModelWarning {
  std::string text;  // the parameter name
  int32_t statementIndex = 0;
  int32_t kind = 0;  // 1 unknown, 2 given twice; 3 the temperature update's, 4 .OPTIONS', 5 a device's text
  int32_t extra[2] = {0, 0};  // kind 3 only
};
std::vector<ModelWarning>& ModelWarnings(NetlistDefinitions& defs);
// 0, or 15055 when memory ran out (reported).
int AddModelWarning(NetlistDefinitions& defs, int statementIndex, std::string_view text, int kind);
void ClearModelWarnings(NetlistDefinitions& defs);
// The device temperature (degrees) of a temperature warning, kept in its two extra words.
void SetModelWarningTemperature(ModelWarning& warning, double celsius);
double ModelWarningTemperature(const ModelWarning& warning);

// Records the statement as where the build's error lies, unless a place is recorded already.
void SetMessageContext(NetlistDefinitions& defs, int row);

// Reports an error about a statement row: records it as the error's place, then shows the
// message with the circuit's window, the row's scope and the statement's head. Returns 15055.
int ReportModelStatementErrorArgs(NetlistDefinitions& defs, int row, int messageId,
                                  std::span<const MessageArg> args);
template <class... Args>
int ReportModelStatementError(NetlistDefinitions& defs, int row, int messageId, const Args&... args) {
  const std::array<MessageArg, sizeof...(Args)> list{MessageArg(args)...};
  return ReportModelStatementErrorArgs(defs, row, messageId, list);
}
