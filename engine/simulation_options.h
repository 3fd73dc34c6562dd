// The simulator's numeric and digital options (ABSTOL, RELTOL, GMIN, the iteration limits...).
// Each option is kept twice: as the text the user typed, with engineering suffixes, and as the
// number the engine reads. ReadSimulationOptions turns the texts into values, clamped to each
// option's limits, without writing a text; SettleOptionTexts rewrites a clamped value's text so
// that the dialog and the settings file show what the engine uses (LoadSimulationOptions does
// both). A circuit's .OPTIONS statements write values (and the METHOD in use) directly and leave
// the texts alone, so the next load drops them again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "expr/expr_engine_values.h"

class CIO;
class IOKEYS;
class RunContext;
struct FormatCode;

enum class OptionType : int32_t {
  kInteger = 1,
  kReal = 2,
  kFlag = 3,  // 0 or 1, edited by a check box
};

// The SPICE dialects whose .OPTIONS line carries an option.
constexpr uint32_t kDialectPSpice = 0x01;
constexpr uint32_t kDialectSpice2G = 0x02;
constexpr uint32_t kDialectSpice3 = 0x40;

// The values the engine reads, by option name, kept in the run's context (engine/run_context.h).
// GMIN is not here: it lives in the expression values (ExprEngineValues::gmin), where
// expressions read it too.
struct SimulationOptionValues {
  double ABSTOL = 0.0;
  double CHGTOL = 0.0;
  double CPTIME = 0.0;  // seconds
  double DEFAD = 0.0;
  double DEFAS = 0.0;
  double DEFL = 0.0;
  double DEFW = 0.0;
  double DIGDRVF = 0.0;
  double DIGDRVZ = 0.0;
  int32_t DIGERRDEFAULT = 0;
  int32_t DIGERRLIMIT = 0;
  double DIGFREQ = 0.0;
  int32_t DIGINITSTATE = 0;
  int32_t DIGIOLVL = 0;
  int32_t DIGMNTYMX = 0;
  double DIGMNTYSCALE = 0.0;
  double DIGOVRDRV = 0.0;
  double DIGTYMXSCALE = 0.0;
  int32_t ITL1 = 0;
  int32_t ITL2 = 0;
  int32_t ITL4 = 0;
  int32_t ITL5 = 0;
  double LIMPTS = 0.0;
  int32_t NOOUTMSG = 0;
  double PIVREL = 0.0;
  double PIVTOL = 0.0;
  double RELTOL = 0.0;
  double SD = 0.0;
  double TNOM = 0.0;
  double TRTOL = 0.0;
  int32_t TRYTOCOMPACT = 0;
  double VNTOL = 0.0;
  int32_t WIDTH = 0;
  int32_t PRIVATEDIGITAL = 0;
  int32_t PRIVATEANALOG = 0;
  int32_t PERFORM_M = 0;
  double RMIN = 0.0;
};

// Where a row's value lives: a field of the option values (double for real options, int32 for
// the others) or, for GMIN, of the expression values. A field, not an address, so the same table
// serves any instance of the two records.
using SimulationOptionField = std::variant<double SimulationOptionValues::*,
                                           int32_t SimulationOptionValues::*,
                                           double ExprEngineValues::*>;

// One option of the table.
struct SimulationOptionRow {
  int32_t controlId;    // the Global Settings dialog control that edits it
  const char* name;     // also its key in the settings file and in .OPTIONS
  SimulationOptionField value;
  const char* defaultText;
  double minimum;       // integer and flag options use the integer parts
  double maximum;
  OptionType type;
  uint32_t dialects;
  bool changeableDuringRun;  // editable while an analysis is set up
};

constexpr int kSimulationOptionCount = 38;
extern const std::array<SimulationOptionRow, kSimulationOptionCount> SimulationOptionTable;

// The value of a row's field in the given records.
double SimulationOptionValue(const SimulationOptionRow& row, const SimulationOptionValues& options,
                             const ExprEngineValues& values);

// The option texts, by row. A text is kept to at most kOptionTextLimit characters.
constexpr size_t kOptionTextLimit = 14;
extern std::array<std::string, kSimulationOptionCount> SimulationOptionTexts;

// The integration method: the setting (the dialog's and the settings file's) and the method in
// use in a run (RunContext::methodInUse), which the integration reads. 1 trapezoid, 0 Gear.
constexpr int32_t kMethodGear = 0;
constexpr int32_t kMethodTrapezoid = 1;
extern int32_t MethodSetting;

// The dialog controls of the METHOD setting; 5636 also names the METHOD pseudo-row.
constexpr int32_t kMethodGearControl = 5636;
constexpr int32_t kMethodTrapezoidControl = 5637;

// SetDefaultOptionTexts flags.
constexpr int kDefaultEveryText = 1;  // every text, and METHOD trapezoid; else only empty texts
constexpr int kDefaultEmptyTexts = 2;

// Every empty option text (with kDefaultEveryText every text) becomes its row's default; with
// kDefaultEveryText the METHOD setting becomes trapezoid. No run's values change: a load of the
// options (LoadSimulationOptions) puts the texts into a run.
void SetDefaultOptionTexts(int flags);

// Which rows a load or a settling of the texts takes: every row, or only those editable while an
// analysis is open (OptionRowEditable).
enum class OptionRows { kAll, kChangeableDuringRun };

// Every empty option text of the rows becomes its row's default, and every text whose value lies
// outside the row's limits becomes the text of the limit, so that the texts show the values
// ReadSimulationOptions gives.
void SettleOptionTexts(OptionRows rows);

// The values of the rows' options read from their texts into the given records, without writing
// a text: an empty text reads as its default, a value out of range as its limit. The METHOD in
// use takes the setting. A netlist build reads the options this way, so that builds on any thread
// leave the settings as they are.
void ReadSimulationOptions(SimulationOptionValues& options, ExprEngineValues& values, int32_t& method_in_use,
                           OptionRows rows = OptionRows::kAll);

// Settles the rows' texts and reads them into the run: its option values, GMIN in its expression
// values and its METHOD in use; the run's .OPTIONS MAXTIMESTEP goes. The settings file and the
// Global Settings dialog load the options so.
void LoadSimulationOptions(RunContext& run, OptionRows rows);
// The program's own load of the settings (a settings file read or written, the settings reset):
// every row into the thread's own run (ThreadRun()), the one every later run starts its values
// from. A run that is open takes changes only as its caller hands it over (the Global Settings
// dialog loads into the analysis open).
void LoadSimulationOptions();

// Stores a value as a circuit's .OPTIONS gives it: clamped to the row's limits (integer and flag
// options to the integer parts of the limits) and written into the row's field of the run; the
// option text stays as it is. Returns the value stored.
double SetSimulationOptionValue(RunContext& run, int row, double value);

// Whether a row (0 to 37) may be edited: when no analysis is open, or the row is changeable
// during a run. The METHOD pseudo-row (kMethodGearControl) always may.
bool OptionRowEditable(int row, bool analysis_open);

// The row of an option name (without regard to case), or -1.
int FindSimulationOption(std::string_view name);

// The "Global Settings" section handler of the settings data file. Writing: one key per option
// in table order, then METHOD (TRAP or GEAR). Reading: the key lines up to the next section line
// (which stays in the stream for the caller); keys it does not know are kept by the stream.
// Both then load the values. Returns the stream's held error.
int SimulationOptionsSection(IOKEYS& stream);

// The options record of the older settings layout (the file that begins with "5.3"): a count,
// that many option texts in table order, the TagFormat and NodeVoltageFormat preferences and the
// NodeRecalc preference; then the values are loaded. Returns 0 or the read error; a negative or
// impossible count is a format error (15009).
int SimulationOptionsFileSection(CIO& stream, FormatCode& tag_format,
                                 FormatCode& node_voltage_format, int32_t& node_recalc);

// Returns texts, values and METHOD to their state before start-up (tests call it between cases).
void ResetSimulationOptions();
