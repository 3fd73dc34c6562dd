// Parameters of the voltage-controlled (VSWITCH) and current-controlled (ISWITCH) switch
// models.

#include "models/model_type_params.h"

// Columns: name, default, check, flags, list class (texts add their kind and default text).

const std::array<ModelParamInfo, 4> kVoltageSwitchParams = {{
    {"RON",  1,      'A', 5,  1},
    {"ROFF", 1e+06,  'A', 5,  1},
    {"VON",  1,      'A', 5,  0},
    {"VOFF", 0,      'A', 5,  0},
}};

const std::array<ModelParamInfo, 4> kCurrentSwitchParams = {{
    {"RON",  1,      'A', 5,  1},
    {"ROFF", 1e+06,  'A', 5,  1},
    {"ION",  0.001,  'A', 5,  0},
    {"IOFF", 0,      'A', 5,  0},
}};
