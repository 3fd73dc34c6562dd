// Parameters of the transmission line model (TRN).

#include "models/model_type_params.h"

// Columns: name, default, check, flags, list class (texts add their kind and default text).

const std::array<ModelParamInfo, 9> kTransmissionLineParams = {{
    {"ZO",  kNotGiven,  'A', 5,  2},
    {"TD",  kNotGiven,  'A', 5,  2},
    {"F",   kNotGiven,  'A', 5,  2},
    {"NL",  0.25,       'A', 5,  2},
    {"R",   kNotGiven,  'A', 5,  0},
    {"L",   kNotGiven,  'A', 5,  2},
    {"G",   kNotGiven,  'A', 5,  2},
    {"C",   kNotGiven,  'A', 5,  2},
    {"LEN", kNotGiven,  'A', 5,  2},
}};
