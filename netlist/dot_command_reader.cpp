// The dot commands' side of the SPICE line reader: include files and statement positions.
#include "netlist/dot_command_reader.h"

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_line_source.h"

int PushIncludeSource(NetlistBuildState& build, Circuit& circuit, const std::string& name) {
  const int result = PushIncludeSource(build.reader.lines, build.definitions, name);
  // The reader reports "Too many .includes." itself; an open error is shown here.
  if (result != kOk && result != kErrorReported) {
    ShowMessage("dE", circuit.window, result);
    return kErrorReported;
  }
  return result;
}

SpiceStatementPosition StatementPosition(const NetlistBuildState& build) {
  const LineSourceStack& lines = build.reader.lines;
  return {CurrentLineSourceName(lines), StatementStartLine(CurrentLineSource(lines))};
}

void SetSpiceErrorPosition(NetlistBuildState& build) {
  SetSpiceErrorPositionOfCurrentStatement(build.definitions, build.reader.lines);
}
