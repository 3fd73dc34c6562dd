/*
 * Holds the one set of export choices, registers a function that restores their defaults, and
 * proposes the netlist's file name.
 */
#include "netlist/spice_export_settings.h"

#include "core/file_names.h"
#include "core/program_state.h"

SpiceExportChoices SpiceExportSettings;

namespace {
const ProgramStateJoin kJoin([] { SpiceExportSettings = SpiceExportChoices{}; });
}  // namespace

std::string ProposedSpiceFileName(const std::string& title) {
  std::string name = title;
  ReplaceExtension(name, "CKT");
  return name;
}
