// Device expressions are not built yet; without devices there are none.
#include "netlist/device_expressions.h"

void CompileDeviceExpressions(Circuit&) {}

void CopyDeviceValues() {}

bool AcExpressionsReadCurrents() { return false; }
