// The operating-point report of the numeric output file: after the DC operating point of a
// transient or AC analysis, the node voltages, the inductor currents and the digital node
// states, then one block per device family with each device's name, model, small-signal values,
// power terms, pin currents and condition, laid out in as many device columns as the line width
// allows.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/format_code.h"

class CIO;
class EngineState;
struct DeviceRecord;

// What the report reads besides the engine's solution and device lists.
struct OperatingPointReportSetup {
  int lineWidth = 80;      // the WIDTH option
  char delimiter = ' ';    // the numeric output's column delimiter
  FormatCode format;       // the program's operating-point number format
  // The analog nodes' names, index 0 ground (read where they are kept, not copied: a large
  // circuit has many); null or short: the nodes beyond are named by their numbers.
  const std::vector<std::string>* analogNodeNames = nullptr;
  struct DigitalNode {
    std::string name;
    char state = '?';
  };
  std::vector<DigitalNode> digitalNodes;
};

// The condition names of the report: 1 SAT, 2 ON, 3 OFF, 4 HOT, 5 ZENER, 6 LIN, 7 WEAK, else "".
const char* ConditionName(int condition);

// Writes the report into the open numeric output file.
void WriteOperatingPointReport(CIO& out, const EngineState& state, const OperatingPointReportSetup& setup);

// One device family of the report: its title, its device list and its rows (labels exactly as
// written, each beginning with a line end).
struct OperatingPointRow {
  const char* label;
  double (*value)(const DeviceRecord& device, const EngineState& state);
};

struct OperatingPointFamily {
  const char* title;
  int deviceList;  // a DeviceListRow
  std::vector<OperatingPointRow> values;
  bool powerTermsAfterBlankLine;  // a line end is written before "Power Terms:"
  std::vector<OperatingPointRow> powerTerms;
  std::vector<OperatingPointRow> pinCurrents;
  int (*condition)(const DeviceRecord& device);  // null: the family has no condition rows
  bool conditionAfterBlankLine = true;  // a line end is written before "Condition:"
};

// The families in the report's order; kinds not simulated yet have no entry.
std::span<const OperatingPointFamily> OperatingPointFamilies();

// Whether the family's devices name a model (the report's Model row): whether a component kind
// whose devices its list receives has a model type, as the component definitions say.
bool FamilyHasModel(const OperatingPointFamily& family);
