// The dot commands' side of the SPICE line reader: include files and statement positions.
#include "netlist/dot_command_reader.h"

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "netlist/spice_line_source.h"

int PushIncludeSource(Circuit& circuit, const std::string& name) {
  const int result = PushIncludeSource(name);
  // The reader reports "Too many .includes." itself; an open error is shown here.
  if (result != kOk && result != kErrorReported) {
    ShowMessage("dE", circuit.window, result);
    return kErrorReported;
  }
  return result;
}

SpiceStatementPosition CurrentSpiceStatementPosition() {
  return {CurrentLineSourceName(), StatementStartLine(CurrentLineSource())};
}

void SetSpiceErrorPosition() { SetSpiceErrorPositionOfCurrentStatement(); }
