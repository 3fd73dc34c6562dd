// Parameters of the pulse (PUL) and sine (SIN) source models.

#include "models/model_type_params.h"

// Columns: name, default, check, flags, list class (texts add their kind and default text).

const std::array<ModelParamInfo, 7> kPulseSourceParams = {{
    {"VZERO", 0,        'A', 1,  1},
    {"VONE",  5,        'A', 1,  2},
    {"P1",    1e-07,    'G', 1,  2},
    {"P2",    1.1e-07,  'A', 1,  2},
    {"P3",    5e-07,    'G', 1,  2},
    {"P4",    5.1e-07,  'A', 1,  2},
    {"P5",    1e-06,    'G', 1,  2},
}};

const std::array<ModelParamInfo, 7> kSineSourceParams = {{
    {"F",   1e+06,  'G', 1,  2},
    {"A",   1,      'G', 1,  2},
    {"DC",  0,      'A', 1,  1},
    {"PH",  0,      'A', 1,  2},
    {"RS",  0.001,  'G', 1,  0},
    {"RP",  0,      'G', 1,  2},
    {"TAU", 0,      'A', 1,  2},
}};
