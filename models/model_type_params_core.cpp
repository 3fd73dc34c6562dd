// Parameters of the magnetic core model (CORE).

#include "models/model_type_params.h"

// Columns: name, default, check, flags, list class (texts add their kind and default text).

const std::array<ModelParamInfo, 8> kCoreParams = {{
    {"AREA",  1,       'A', 5,  2},
    {"PATH",  1,       'A', 5,  2},
    {"GAP",   0,       'A', 5,  2},
    {"MS",    400000,  'A', 5,  2},
    {"A",     25,      'A', 5,  2},
    {"C",     0.001,   'A', 5,  2},
    {"K",     25,      'A', 5,  2},
    {"ALPHA", 0.001,   'A', 5,  2},
}};
