// Parameters of the diode model (D).

#include "models/model_type_params.h"

// Columns: name, default, check, flags, list class (texts add their kind and default text).

const std::array<ModelParamInfo, 31> kDiodeParams = {{
    {"LEVEL",        1,          'A', 1,  2},
    {"IS",           1e-14,      '+', 15, 1},
    {"N",            1,          '+', 15, 1},
    {"ISR",          0,          'A', 5,  0},
    {"NR",           2,          'A', 5,  0},
    {"IKF",          0,          'A', 5,  0},
    {"BV",           0,          'G', 15, 0},
    {"IBV",          1e-10,      '+', 15, 0},
    {"NBV",          1,          'A', 5,  0},
    {"IBVL",         0,          'A', 5,  0},
    {"NBVL",         1,          'A', 5,  0},
    {"RS",           0,          'G', 15, 1},
    {"TT",           0,          'G', 15, 2},
    {"CJO",          0,          'G', 15, 2},
    {"VJ",           1,          '+', 15, 0},
    {"M",            0.5,        'G', 15, 0},
    {"FC",           0.5,        'G', 15, 0},
    {"EG",           1.11,       '+', 15, 0},
    {"XTI",          3,          'A', 15, 0},
    {"TIKF",         0,          'A', 5,  0},
    {"TBV1",         0,          'A', 5,  2},
    {"TBV2",         0,          'A', 5,  2},
    {"TRS1",         0,          'A', 5,  2},
    {"TRS2",         0,          'A', 5,  2},
    {"KF",           0,          'G', 15, 2},
    {"AF",           1,          'G', 15, 2},
    {"RL",           0,          'A', 1,  0},
    {"T_MEASURED",   kNotGiven,  'A', 5,  2},
    {"T_ABS",        kNotGiven,  'A', 5,  2},
    {"T_REL_GLOBAL", kNotGiven,  'A', 5,  2},
    {"T_REL_LOCAL",  kNotGiven,  'A', 5,  2},
}};
