// No analysis changes model parameters yet: a model object stays as its statement made it.
#include "netlist/model_run_state.h"

void ApplyRunState(NetlistDefinitions&, SimModel&) {}
