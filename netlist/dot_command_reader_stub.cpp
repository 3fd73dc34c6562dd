// The line reader does not open include files yet: a .INC or .INCLUDE statement fails the build
// with a message naming the file, so that no included text is silently left out.
#include "netlist/dot_command_reader.h"

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"

namespace {

constexpr int kNoIncludeFilesId = 17990;  // "%EInclude files of text circuits cannot be read yet: '%s'."

}  // namespace

int PushIncludeSource(Circuit& circuit, const std::string& name) {
  ShowMessage("dE", circuit.window, kNoIncludeFilesId, name.c_str());
  return kErrorReported;
}

SpiceStatementPosition CurrentSpiceStatementPosition() { return {}; }

void SetSpiceErrorPosition() {}
