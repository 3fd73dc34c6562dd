// Device links other than the inductor couplings, the polynomial sources' controlling sources,
// the function sources' unknowns and the lossy lines' shared models are not built yet. Every part that would need one fails in the part builders, so a
// circuit that reaches these stages has nothing for them.
#include "netlist/device_links.h"

#include "core/error_codes.h"

void AddTransferFunctionInput(Circuit&) {}

