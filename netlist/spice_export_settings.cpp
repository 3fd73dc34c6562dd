#include "netlist/spice_export_settings.h"

#include "core/program_state.h"

SpiceExportChoices SpiceExportSettings;

namespace {
const ProgramStateJoin kJoin([] { SpiceExportSettings = SpiceExportChoices{}; });
}  // namespace
