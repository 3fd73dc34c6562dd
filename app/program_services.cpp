#include "app/program_services.h"

#include <filesystem>
#include <system_error>

#include "app/program_libraries.h"
#include "app/settings_data_file.h"
#include "circuitfiles/macro_circuit_reader.h"
#include "core/char_class.h"
#include "core/file_names.h"
#include "core/random_generator.h"
#include "editors/drawing/wire_rewiring.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "engine/run_status.h"
#include "expr/expr_functions.h"
#include "models/device_kind_table.h"
#include "netlist/netlist_build_state.h"
#include "platform/system/clock.h"
#include "specialplots/perf_expression_hooks.h"

void InstallProgramServices() {
  InitCharacterTables();
  InstallExprFunctionHooks();
  InstallPerformanceExpressionHooks();
  InstallNetlistMessageHook();
  InstallModelDeviceKinds();
  InstallSchematicRewiring();
  InstallMacroCircuitReader();
  SetRunStatus(nullptr);
}

void LoadProgramData(ConvertedLibraryName* chooser) {
  LoadStartupSettings();
  // New circuits are named in the data directory and their runs write their output beside
  // them: on a fresh account that folder does not exist yet. One that cannot be made is
  // reported by the first file written there.
  std::error_code error;
  std::filesystem::create_directories(DataDirectory(), error);
  // The program's own run (the start-up thread's, which later runs start their values from).
  InitDeviceLists(ThreadRun().deviceLists);
  SeedRandom(static_cast<uint32_t>(MillisecondTicks()));
  LoadProgramLibraries(chooser);
}
