// Device expressions are not built yet; without devices there are none.
#include "netlist/device_expressions.h"

void CompileDeviceExpressions(Circuit&) {}

bool AcExpressionsReadCurrents() { return false; }
