/*
 * Ties each model type number to its parameter table, SPICE name, temperature row and text
 * numbers, and answers lookups on them. A statement's type word becomes a type number, a parameter
 * name becomes a row of that type's table, and the pair of type and row then leads to the name or
 * description. The position in ModelTypeTable is the type number, so its entries must stay in the
 * order of the ModelType enum. The data is constant, so the lookups need no set order of calls.
 */
#include "models/model_type_table.h"

#include "core/case_compare.h"
#include "core/string_table.h"

namespace {

// Display names are numbered by type from here: type 0 reads string 101 and type 14 (RES) reads
// string 115.
constexpr int kDisplayNameBase = 101;

}  // namespace

// Columns: libraryCount, rowCount, valueCount, componentCode, params, tempRow, spiceName, domain,
// descriptionBase, unsetAsMinusOne. Types that share a table share its descriptions too.
constinit const std::array<ModelTypeInfo, kModelTypeCount> ModelTypeTable = {{
    {24, 24, 24, 19, kOpampParams.data(), 20, "OPA", 0, 4000, 0},
    {31, 31, 38, 5, kDiodeParams.data(), 27, "D", 0, 4024, 0},
    {55, 55, 67, 6, kBipolarParams.data(), 51, "NPN", 0, 4055, 0},
    {58, 58, 64, 9, kMosfetParams.data(), 54, "NMOS", 0, 4110, 0},
    {20, 20, 26, 25, kJfetParams.data(), 16, "NJF", 0, 4168, 0},
    {7, 7, 7, 13, kPulseSourceParams.data(), 0, "PUL", 0, 4188, 0},
    {7, 7, 7, 17, kSineSourceParams.data(), 0, "SIN", 0, 4195, 0},
    {9, 9, 69, 15, kTransmissionLineParams.data(), 0, "TRN", 0, 4202, 0},
    {8, 8, 8, 123, kCoreParams.data(), 0, "CORE", 0, 4211, 0},
    {36, 36, 42, 48, kGasfetParams.data(), 32, "GASFET", 0, 4220, 0},
    {4, 4, 4, 115, kVoltageSwitchParams.data(), 0, "VSWITCH", 0, 4256, 0},
    {4, 4, 4, 116, kCurrentSwitchParams.data(), 0, "ISWITCH", 0, 4260, 0},
    {9, 9, 9, 4, kCapacitorParams.data(), 5, "CAP", 0, 4264, 0},
    {9, 9, 9, 3, kInductorParams.data(), 5, "IND", 0, 4273, 0},
    {9, 9, 9, 2, kResistorParams.data(), 5, "RES", 0, 4282, 0},
    {55, 55, 67, 7, kBipolarParams.data(), 51, "PNP", 0, 4055, 0},
    {58, 58, 64, 8, kMosfetParams.data(), 54, "PMOS", 0, 4110, 0},
    {20, 20, 26, 24, kJfetParams.data(), 16, "PJF", 0, 4168, 0},
    {64, 64, 67, 55, kDigitalOutputParams.data(), 0, "DOUTPUT", 2, 4291, 0},
    {82, 82, 82, 54, kDigitalInputParams.data(), 0, "DINPUT", 2, 4355, 0},
    {9, 9, 10, 56, kAdcTimingParams.data(), 0, "UADC", 2, 4437, 1},
    {3, 3, 3, 57, kDacTimingParams.data(), 0, "UDAC", 2, 4446, 0},
    {6, 6, 6, 74, kGateTimingParams.data(), 0, "UGATE", 1, 4449, 1},
    {18, 18, 18, 78, kTristateGateTimingParams.data(), 0, "UTGATE", 1, 4455, 1},
    {30, 30, 30, 94, kEdgeFlipFlopTimingParams.data(), 0, "UEFF", 1, 4473, 1},
    {33, 33, 33, 96, kGatedFlipFlopTimingParams.data(), 0, "UGFF", 1, 4503, 1},
    {3, 3, 3, 100, kDelayLineTimingParams.data(), 0, "UDLY", 1, 4536, 1},
    {10, 10, 10, 101, kProgrammableLogicTimingParams.data(), 0, "UPLD", 1, 4539, 0},
    {18, 18, 18, 113, kRomTimingParams.data(), 0, "UROM", 1, 4549, 1},
    {36, 36, 36, 114, kRamTimingParams.data(), 0, "URAM", 1, 4567, 1},
    {0, 0, 0, 118, nullptr, 0, "UBGT", 1, 4603, 1},
    {21, 21, 21, 0, kDigitalIoParams.data(), 0, "UIO", 1, 4603, 0},
    {98, 98, 100, 9, kBsim1Params.data(), 28, "NMOS", 0, 4624, 0},
    {98, 98, 100, 8, kBsim1Params.data(), 28, "PMOS", 0, 4624, 0},
    {154, 154, 160, 9, kBsim2Params.data(), 28, "NMOS", 0, 4722, 0},
    {154, 154, 160, 8, kBsim2Params.data(), 28, "PMOS", 0, 4722, 0},
    {426, 426, 426, 9, kBsim3NChannelParams.data(), 39, "NMOS", 0, 4877, 0},
    {426, 426, 426, 8, kBsim3PChannelParams.data(), 39, "PMOS", 0, 4877, 0},
    {55, 55, 67, 38, kBipolarParams.data(), 0, "LPNP", 0, 4055, 0},
}};

// Scans in type order, so a name used by several entries gives the lowest one: NMOS stands at 3,
// 32, 34 and 36 and gives 3, PMOS gives 16. The caller has to use LEVEL to reach the BSIM types.
int FindModelTypeByName(std::string_view typeWord) {
  for (int type = 0; type < kModelTypeCount; ++type) {
    if (typeWord == ModelTypeTable[type].spiceName) return type;
  }
  // Callers must test for -1 before they call ModelTypeOf, which indexes the table without a
  // check.
  return -1;
}

namespace {

// Parameter names this long are never a parameter of any table.
constexpr size_t kParamNameLimit = 30;

// The 1 is widened to 64 bits before the shift because type numbers reach 38, past the width of a
// 32-bit int. The type must be 0 to 63.
constexpr uint64_t TypeBit(int type) { return uint64_t{1} << type; }
constexpr uint64_t kBipolarTypes = TypeBit(kModelNpn) | TypeBit(kModelPnp) | TypeBit(kModelLateralPnp);
constexpr uint64_t kBsim1Types = TypeBit(kModelBsim1N) | TypeBit(kModelBsim1P);
constexpr uint64_t kBsim2Types = TypeBit(kModelBsim2N) | TypeBit(kModelBsim2P);
// The N and P channel types have separate parameter tables here, so an alias row given for this
// mask must mean the same parameter in both.
constexpr uint64_t kBsim3Types = TypeBit(kModelBsim3N) | TypeBit(kModelBsim3P);

// Other names accepted for parameters: the types that take the alias, the alias, and the row it
// stands for.
struct ParamAlias {
  // One bit per type number, made by TypeBit; the alias counts only for types whose bit is set.
  uint64_t types;
  // Must be in upper case, because it is compared with the upper-cased name.
  const char* alias;
  // A fixed position in the parameter table of the types above. Inserting or moving rows in that
  // table means changing this number too.
  int16_t row;
};
// The same alias may stand for several type groups, as WVFB does for BSIM1 and BSIM2; the mask
// keeps them apart. The first entry that fits both type and name wins.
constexpr ParamAlias kParamAliases[] = {
    {TypeBit(kModelTransmissionLine), "Z0", 0},  // ZO
    {kBipolarTypes, "VA", 3},                    // VAF
    {kBipolarTypes, "IK", 4},                    // IKF
    {kBipolarTypes, "C2", 5},                    // ISE
    {kBipolarTypes, "VB", 9},                    // VAR
    {kBipolarTypes, "C4", 11},                   // ISC
    {kBipolarTypes, "PE", 22},                   // VJE
    {kBipolarTypes, "ME", 23},                   // MJE
    {kBipolarTypes, "PC", 25},                   // VJC
    {kBipolarTypes, "MC", 26},                   // MJC
    {kBipolarTypes, "CCS", 28},                  // CJS
    {kBipolarTypes, "PS", 29},                   // VJS
    {kBipolarTypes, "MS", 30},                   // MJS
    {kBipolarTypes, "PT", 40},                   // XTI
    {kBsim3Types, "JSW", 11},                    // JSSW
    {kBsim1Types, "WDF", 2},                     // W
    {kBsim1Types, "TEMP", 29},                   // T_ABS
    {kBsim1Types, "WVFB", 37},                   // VFBW
    {kBsim1Types, "LVFB", 36},                   // VFBL
    {kBsim1Types, "WK1", 43},                    // K1W
    {kBsim1Types, "LK1", 42},                    // K1L
    {kBsim1Types, "WK2", 46},                    // K2W
    {kBsim1Types, "LK2", 45},                    // K2L
    {kBsim1Types, "WPHI", 40},                   // PHIW
    {kBsim1Types, "LPHI", 39},                   // PHIL
    {kBsim2Types, "WVFB", 37},                   // VFBW
    {kBsim2Types, "LVFB", 36},                   // VFBL
    {kBsim2Types, "WK1", 43},                    // K1W
    {kBsim2Types, "LK1", 42},                    // K1L
    {kBsim2Types, "WK2", 46},                    // K2W
    {kBsim2Types, "LK2", 45},                    // K2L
    {kBsim2Types, "WPHI", 40},                   // PHIW
    {kBsim2Types, "LPHI", 39},                   // PHIL
};

}  // namespace

int FindModelParamIndex(int type, std::string_view name) {
  // The type is checked before anything indexes the table or shifts by it. The longest name looked
  // up has 29 characters.
  if (!IsModelType(type) || name.size() >= kParamNameLimit) return -1;
  const std::string upper = UpperCased(name);
  const ModelTypeInfo& info = ModelTypeOf(type);
  // UBGT has no rows and a null params pointer; the rowCount bound is what keeps that pointer from
  // being read.
  for (int row = 0; row < info.rowCount; ++row) {
    if (upper == info.params[row].name) return row;
  }
  // Aliases are tried only after the table's own names, so a real parameter name wins over an
  // equal alias. For an NPN model, "va" is upper-cased to VA and gives row 3, the row of VAF.
  for (const ParamAlias& alias : kParamAliases) {
    if ((alias.types & TypeBit(type)) != 0 && upper == alias.alias) return alias.row;
  }
  return -1;
}

std::string GetModelParamName(int type, int row) {
  // The row check also covers UBGT, whose rowCount of 0 refuses every row before params is used.
  if (!IsModelType(type) || row < 0 || row >= ModelTypeOf(type).rowCount) return {};
  return ModelTypeOf(type).params[row].name;
}

std::string ModelParamDescription(int type, int row) {
  if (!IsModelType(type) || row < 0 || row >= ModelTypeOf(type).rowCount) return {};
  // The first description is one past the base: OPA rows 0 to 23 read strings 4001 to 4024, and
  // row 0 of D, with base 4024, reads 4025.
  return StringText(ModelTypeOf(type).descriptionBase + 1 + row);
}

std::string ModelTypeDisplayName(int type) {
  if (!IsModelType(type)) return {};
  return StringText(kDisplayNameBase + type);
}
