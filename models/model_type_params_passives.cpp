// Parameters of the capacitor (CAP), inductor (IND) and resistor (RES) models.

#include "models/model_type_params.h"

// Columns: name, default, check, flags, list class (texts add their kind and default text).

const std::array<ModelParamInfo, 9> kCapacitorParams = {{
    {"C",            1,          'A', 5,  2},
    {"VC1",          kNotGiven,  'A', 5,  2},
    {"VC2",          kNotGiven,  'A', 5,  2},
    {"TC1",          kNotGiven,  'A', 5,  2},
    {"TC2",          kNotGiven,  'A', 5,  2},
    {"T_MEASURED",   kNotGiven,  'A', 5,  2},
    {"T_ABS",        kNotGiven,  'A', 5,  2},
    {"T_REL_GLOBAL", kNotGiven,  'A', 5,  2},
    {"T_REL_LOCAL",  kNotGiven,  'A', 5,  2},
}};

// The row order matters: the IND entry of ModelTypeTable gives 5 as the row of T_MEASURED, and the
// other three temperature rows must follow it directly. Descriptions go by position too, row i
// being string 4273 + 1 + i, so a row inserted higher up would shift both.
const std::array<ModelParamInfo, 9> kInductorParams = {{
    {"L",            1,          'A', 5,  2},
    {"IL1",          kNotGiven,  'A', 5,  2},
    {"IL2",          kNotGiven,  'A', 5,  2},
    {"TC1",          kNotGiven,  'A', 5,  2},
    {"TC2",          kNotGiven,  'A', 5,  2},
    {"T_MEASURED",   kNotGiven,  'A', 5,  2},
    {"T_ABS",        kNotGiven,  'A', 5,  2},
    {"T_REL_GLOBAL", kNotGiven,  'A', 5,  2},
    {"T_REL_LOCAL",  kNotGiven,  'A', 5,  2},
}};

// TCE and NM bring T_MEASURED to row 5, the number the RES entry of ModelTypeTable gives. Check
// letter A sets no range, so ValidateModelParameter accepts any number in these rows.
const std::array<ModelParamInfo, 9> kResistorParams = {{
    {"R",            1,          'A', 15, 1},
    {"TC1",          kNotGiven,  'A', 15, 2},
    {"TC2",          kNotGiven,  'A', 15, 2},
    {"TCE",          kNotGiven,  'A', 15, 2},
    {"NM",           1,          'A', 15, 2},
    {"T_MEASURED",   kNotGiven,  'A', 15, 2},
    {"T_ABS",        kNotGiven,  'A', 15, 2},
    {"T_REL_GLOBAL", kNotGiven,  'A', 15, 2},
    {"T_REL_LOCAL",  kNotGiven,  'A', 15, 2},
}};
