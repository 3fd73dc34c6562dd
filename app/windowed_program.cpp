#include "app/windowed_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/program_services.h"
#include "core/show_message.h"
#include "platform/system/locations.h"

namespace {

constexpr int kWindowsCannotStartId = 19984;  // "%EThe program's windows cannot be started from '%s': %s."

}  // namespace

std::string WindowedProgramPath() { return ExecutableDirectory() + "/quanterel-windowed"; }

int StartWindowedProgram(char** argv) {
  const std::string path = WindowedProgramPath();
  ::execv(path.c_str(), argv);
  // Only a failed exec comes back here; the message goes to the standard error stream.
  const std::string reason = std::strerror(errno);
  InstallProgramServices();
  ShowMessage("E", kWindowsCannotStartId, path, reason);
  return 1;
}
