// Parameters of the JFET models (NJF and PJF share them).

#include "models/model_type_params.h"

// Columns: name, default, check, flags, list class (texts add their kind and default text).

const std::array<ModelParamInfo, 20> kJfetParams = {{
    {"VTO",          -2,         'A', 15, 1},
    {"BETA",         0.0001,     '+', 15, 1},
    {"LAMBDA",       0,          'G', 15, 0},
    {"IS",           1e-14,      '+', 15, 0},
    {"RD",           0,          'G', 47, 1},
    {"RS",           0,          'G', 47, 1},
    {"CGD",          0,          'G', 15, 2},
    {"CGS",          0,          'G', 15, 2},
    {"M",            0.5,        'A', 5,  0},
    {"PB",           1,          '+', 15, 0},
    {"FC",           0.5,        'G', 15, 2},
    {"VTOTC",        0,          'A', 5,  2},
    {"BETATCE",      0,          'A', 5,  2},
    {"XTI",          3,          'A', 5,  2},
    {"KF",           0,          'G', 15, 2},
    {"AF",           1,          'G', 15, 2},
    {"T_MEASURED",   kNotGiven,  'A', 5,  2},
    {"T_ABS",        kNotGiven,  'A', 5,  2},
    {"T_REL_GLOBAL", kNotGiven,  'A', 5,  2},
    {"T_REL_LOCAL",  kNotGiven,  'A', 5,  2},
}};
