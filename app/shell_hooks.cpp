/*
 * Answers the shell's questions with fixed values, except for the analysis kind, read from the
 * engine, and the file kind, which depends on the disk.
 */
#include "app/shell_hooks.h"

#include "expr/expr_engine_values.h"
#include "platform/system/file_lookup.h"

int RunningAnalysisKind() { return ExprEngine.runningAnalysisKind; }

bool EngineRunInProgress() { return false; }

bool DemonstrationIsPlaying() { return false; }

int TotalLoadedComponents() { return 0; }

int ResolveOpenFileKind(std::string& name) {
  const std::string found = ResolveCaseInsensitive(name);
  if (!PathExistsExactly(found)) return -1;
  // The caller's name changes only when the file exists; on -1 it stays as given.
  name = found;
  return 0;
}

int OperationalOptions() { return kDefaultOperationalOptions; }
