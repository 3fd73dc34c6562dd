// Parameters of the GaAsFET model (GASFET).

#include "models/model_type_params.h"

// Columns: name, default, check, flags, list class (texts add their kind and default text).

const std::array<ModelParamInfo, 36> kGasfetParams = {{
    {"LEVEL",        1,          'L', 5,  2},
    {"VTO",          -2.5,       'A', 5,  1},
    {"ALPHA",        2,          '+', 5,  1},
    {"BETA",         0.1,        '+', 5,  1},
    {"B",            0.3,        '+', 5,  1},
    {"LAMBDA",       0,          'G', 5,  0},
    {"GAMMA",        0,          'A', 5,  0},
    {"DELTA",        0,          'A', 5,  0},
    {"Q",            2,          'A', 5,  0},
    {"TAU",          0,          'A', 5,  0},
    {"RG",           0,          'G', 37, 0},
    {"RD",           0,          'G', 37, 1},
    {"RS",           0,          'G', 37, 1},
    {"IS",           1e-14,      '+', 5,  0},
    {"N",            1,          'A', 5,  0},
    {"M",            0.5,        '+', 5,  0},
    {"VBI",          1,          '+', 5,  0},
    {"CGD",          0,          'G', 5,  2},
    {"CGS",          0,          'G', 5,  2},
    {"CDS",          0,          'G', 5,  2},
    {"FC",           0.5,        '+', 5,  2},
    {"VDELTA",       0.2,        'A', 5,  0},
    {"VMAX",         0.5,        'A', 5,  0},
    {"EG",           1.11,       'A', 5,  0},
    {"XTI",          0,          'A', 5,  2},
    {"VTOTC",        0,          'A', 5,  2},
    {"BETATCE",      0,          'A', 5,  2},
    {"TRG1",         0,          'A', 5,  2},
    {"TRD1",         0,          'A', 5,  2},
    {"TRS1",         0,          'A', 5,  2},
    {"KF",           0,          'G', 5,  2},
    {"AF",           1,          'G', 5,  2},
    {"T_MEASURED",   kNotGiven,  'A', 5,  2},
    {"T_ABS",        kNotGiven,  'A', 5,  2},
    {"T_REL_GLOBAL", kNotGiven,  'A', 5,  2},
    {"T_REL_LOCAL",  kNotGiven,  'A', 5,  2},
}};
