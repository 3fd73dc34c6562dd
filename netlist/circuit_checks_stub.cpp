// The circuit checks are not built yet: they find nothing. (Without devices, which the part
// builders make, there is nothing for them to check.)
#include "netlist/circuit_checks.h"

#include "core/error_codes.h"

int CheckNodeConnections(Circuit&, bool) { return kOk; }

int CheckVoltageLoops(Circuit&, int) { return kOk; }

int CheckDcPathToGround(Circuit&, int) { return kOk; }

int CheckCoreTurns(Circuit&) { return kOk; }

void WarnZeroAcSources(Circuit&) {}
