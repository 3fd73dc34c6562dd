// Parameters of the opamp model (OPA).

#include "models/model_type_params.h"

// Columns: name, default, check, flags, list class (texts add their kind and default text).

const std::array<ModelParamInfo, 24> kOpampParams = {{
    {"LEVEL",        1,          'L', 1,  2},
    {"TYPE",         1,          '+', 1,  2},
    {"C",            3e-11,      '+', 1,  2},
    {"A",            200000,     '+', 1,  1},
    {"ROUTAC",       75,         '+', 1,  0},
    {"ROUTDC",       125,        'A', 1,  1},
    {"VOFF",         0.001,      'A', 1,  0},
    {"IOFF",         1e-09,      'A', 1,  0},
    {"SRP",          500000,     'A', 1,  2},
    {"SRN",          500000,     'A', 1,  2},
    {"IBIAS",        1e-07,      'A', 1,  0},
    {"VEE",          -15,        'A', 1,  0},
    {"VCC",          15,         'A', 1,  0},
    {"VPS",          13,         'A', 1,  0},
    {"VNS",          -13,        'A', 1,  0},
    {"CMRR",         100000,     '+', 1,  0},
    {"GBW",          1e+06,      'A', 1,  0},
    {"PM",           60,         '+', 1,  0},
    {"PD",           0.025,      'A', 1,  0},
    {"IOSC",         0.02,       'A', 1,  0},
    {"T_MEASURED",   kNotGiven,  'A', 1,  2},
    {"T_ABS",        kNotGiven,  'A', 1,  2},
    {"T_REL_GLOBAL", kNotGiven,  'A', 1,  2},
    {"T_REL_LOCAL",  kNotGiven,  'A', 1,  2},
}};
