// Dot commands of text circuits are not read yet: a statement that reaches the dispatcher fails
// the build with a message naming it, so that no command is silently left out.
#include "netlist/dot_commands.h"

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/show_message.h"

namespace {

constexpr int kNoDotCommandsId = 17961;  // "%EDot commands of text circuits cannot be read yet: '%s'."

}  // namespace

int DispatchDotCommand(Circuit& circuit, const std::string& line) {
  ShowMessage("dE", circuit.window, kNoDotCommandsId, line.c_str());
  return kErrorReported;
}
