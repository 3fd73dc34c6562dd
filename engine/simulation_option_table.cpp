/*
 * Each table row ties an option's control number and name to the record field that holds its
 * value, with default text, range, type, dialect mask and a during-a-run flag. The fields are
 * given as pointers to members, so the table holds no current values and a reader must supply the
 * record. GMIN alone lies in ExprEngineValues, the others in SimulationOptionValues. Rows can't be
 * found by control number minus 5600: numbers run unbroken to 5635 at index 35, but PERFORM_M,
 * 5638, sits at index 36. Names stop being alphabetical after WIDTH, which rules out a binary
 * search by name.
 */
#include "engine/simulation_options.h"

#include "expr/expr_engine_values.h"


namespace {

// Whole-number rows without a tighter ceiling stop at 2147483647, the largest signed 32-bit value,
// while real rows may go up to 1e+30.
constexpr OptionType kInt = OptionType::kInteger;
constexpr OptionType kReal = OptionType::kReal;
// Flag rows keep the range 0 to 1.
constexpr OptionType kFlag = OptionType::kFlag;

// Dialects are combined as bits, so one row can belong to several. A dialect added later stays out
// of these rows until its bit joins this mask.
constexpr uint32_t kAll = kDialectPSpice | kDialectSpice2G | kDialectSpice3;
// Used by the DIG rows and NOOUTMSG, which leaves them out of the Spice2G dialect.
constexpr uint32_t kPSpice3 = kDialectPSpice | kDialectSpice3;
constexpr uint32_t kSpice3 = kDialectSpice3;
// With no bit set, a mask test against any dialect gives 0. SD, PRIVATEDIGITAL, PRIVATEANALOG,
// PERFORM_M and RMIN are therefore in the table but belong to no dialect.
constexpr uint32_t kNone = 0;

constexpr bool kYes = true;
// Marks the DIG rows, GMIN, the two PRIVATE rows and RMIN in the last column; the tolerances and
// iteration limits carry kYes.
constexpr bool kNo = false;

// The records whose fields the rows name.
using v = SimulationOptionValues;
using e = ExprEngineValues;

}  // namespace

// clang-format off
constinit const std::array<SimulationOptionRow, kSimulationOptionCount> SimulationOptionTable = {{
    // control, name,          value,             default,  minimum, maximum,     type,  dialects, during a run
    {5600, "ABSTOL",         &v::ABSTOL,         "1pA",    1e-18,   1,           kReal, kAll,     kYes},
    {5601, "CHGTOL",         &v::CHGTOL,         ".01pC",  1e-30,   1,           kReal, kAll,     kYes},
    {5602, "CPTIME",         &v::CPTIME,         "1G",     1,       1e+30,       kReal, kAll,     kYes},
    {5603, "DEFAD",          &v::DEFAD,          "0",      0,       1e+30,       kReal, kAll,     kYes},
    {5604, "DEFAS",          &v::DEFAS,          "0",      0,       1e+30,       kReal, kAll,     kYes},
    {5605, "DEFL",           &v::DEFL,           "100u",   1e-15,   1e+30,       kReal, kAll,     kYes},
    {5606, "DEFW",           &v::DEFW,           "100u",   1e-15,   1e+30,       kReal, kAll,     kYes},
    {5607, "DIGDRVF",        &v::DIGDRVF,        "2",      1,       1e+30,       kReal, kPSpice3, kNo},
    {5608, "DIGDRVZ",        &v::DIGDRVZ,        "20K",    1,       1e+30,       kReal, kPSpice3, kNo},
    {5609, "DIGERRDEFAULT",  &v::DIGERRDEFAULT,  "20",     1,       2147483647,  kInt,  kPSpice3, kNo},
    {5610, "DIGERRLIMIT",    &v::DIGERRLIMIT,    "10K",    1,       2147483647,  kInt,  kPSpice3, kNo},
    {5611, "DIGFREQ",        &v::DIGFREQ,        "10GHz",  1,       1e+30,       kReal, kPSpice3, kNo},
    {5612, "DIGINITSTATE",   &v::DIGINITSTATE,   "0",      0,       2147483647,  kInt,  kPSpice3, kNo},
    {5613, "DIGIOLVL",       &v::DIGIOLVL,       "2",      1,       5,           kInt,  kPSpice3, kNo},
    {5614, "DIGMNTYMX",      &v::DIGMNTYMX,      "2",      0,       5,           kInt,  kPSpice3, kNo},
    {5615, "DIGMNTYSCALE",   &v::DIGMNTYSCALE,   "0.4",    0,       1,           kReal, kPSpice3, kNo},
    {5616, "DIGOVRDRV",      &v::DIGOVRDRV,      "3",      1,       1e+30,       kReal, kPSpice3, kNo},
    {5617, "DIGTYMXSCALE",   &v::DIGTYMXSCALE,   "1.6",    1,       1e+30,       kReal, kPSpice3, kNo},
    {5618, "GMIN",           &e::gmin,           "1p",     1e-20,   1e+30,       kReal, kAll,     kNo},
    {5619, "ITL1",           &v::ITL1,           "100",    1,       2147483647,  kInt,  kAll,     kYes},
    {5620, "ITL2",           &v::ITL2,           "50",     1,       2147483647,  kInt,  kAll,     kYes},
    {5621, "ITL4",           &v::ITL4,           "10",     1,       2147483647,  kInt,  kAll,     kYes},
    {5622, "ITL5",           &v::ITL5,           "0",      0,       2147483647,  kInt,  kAll,     kYes},
    {5623, "LIMPTS",         &v::LIMPTS,         "0",      0,       1e+30,       kReal, kAll,     kYes},
    {5624, "NOOUTMSG",       &v::NOOUTMSG,       "0",      0,       1,           kFlag, kPSpice3, kYes},
    {5625, "PIVREL",         &v::PIVREL,         "1m",     1e-50,   1,           kReal, kAll,     kYes},
    {5626, "PIVTOL",         &v::PIVTOL,         ".1p",    1e-50,   1,           kReal, kAll,     kYes},
    {5627, "RELTOL",         &v::RELTOL,         "1m",     1e-50,   1,           kReal, kAll,     kYes},
    {5628, "SD",             &v::SD,             "2.58",   1,       10,          kReal, kNone,    kYes},
    {5629, "TNOM",           &v::TNOM,           "27",     0,       50,          kReal, kAll,     kYes},
    {5630, "TRTOL",          &v::TRTOL,          "7",      1,       100,         kReal, kAll,     kYes},
    {5631, "TRYTOCOMPACT",   &v::TRYTOCOMPACT,   "0",      0,       1,           kFlag, kSpice3,  kYes},
    {5632, "VNTOL",          &v::VNTOL,          "1u",     1e-30,   1e+30,       kReal, kAll,     kYes},
    {5633, "WIDTH",          &v::WIDTH,          "80",     10,      1000,        kInt,  kAll,     kYes},
    {5634, "PRIVATEDIGITAL", &v::PRIVATEDIGITAL, "0",      0,       1,           kFlag, kNone,    kNo},
    {5635, "PRIVATEANALOG",  &v::PRIVATEANALOG,  "1",      0,       1,           kFlag, kNone,    kNo},
    {5638, "PERFORM_M",      &v::PERFORM_M,      "2",      0,       2,           kInt,  kNone,    kYes},
    {5639, "RMIN",           &v::RMIN,           "1u",     1e-30,   1e+30,       kReal, kNone,    kNo},
}};
// clang-format on
