#include "app/program_services.h"

#include "core/char_class.h"
#include "engine/run_host.h"
#include "expr/expr_functions.h"
#include "models/device_kind_table.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"

void InstallProgramServices() {
  InitCharacterTables();
  InstallExprFunctionHooks();
  InstallNetlistMessageHook();
  InstallModelDeviceKinds();
  InstallPartBuilders();
  SetRunHost(nullptr);
}
