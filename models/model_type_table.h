// The 39 model types: one row per kind of model a circuit can name, with its parameter table,
// its SPICE type name and the component kind that uses it. Model statements, model objects,
// model libraries, the temperature updates, every device kind and the SPICE writer read it.
// NMOS and PMOS each name four types: the statement's LEVEL picks levels 1 to 3 or a BSIM type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "models/model_type_params.h"

enum ModelType : int {
  kModelOpamp = 0,
  kModelDiode = 1,
  kModelNpn = 2,
  kModelNmos = 3,
  kModelNjf = 4,
  kModelPulseSource = 5,
  kModelSineSource = 6,
  kModelTransmissionLine = 7,
  kModelCore = 8,
  kModelGasfet = 9,
  kModelVoltageSwitch = 10,
  kModelCurrentSwitch = 11,
  kModelCapacitor = 12,
  kModelInductor = 13,
  kModelResistor = 14,
  kModelPnp = 15,
  kModelPmos = 16,
  kModelPjf = 17,
  kModelDigitalOutput = 18,
  kModelDigitalInput = 19,
  kModelAdcTiming = 20,
  kModelDacTiming = 21,
  kModelGateTiming = 22,
  kModelTristateGateTiming = 23,
  kModelEdgeFlipFlopTiming = 24,
  kModelGatedFlipFlopTiming = 25,
  kModelDelayLineTiming = 26,
  kModelProgrammableLogicTiming = 27,
  kModelRomTiming = 28,
  kModelRamTiming = 29,
  kModelBidirectionalGateTiming = 30,
  kModelDigitalIo = 31,
  kModelBsim1N = 32,
  kModelBsim1P = 33,
  kModelBsim2N = 34,
  kModelBsim2P = 35,
  kModelBsim3N = 36,
  kModelBsim3P = 37,
  kModelLateralPnp = 38,
};
constexpr int kModelTypeCount = 39;

// ModelTypeInfo::domain.
constexpr int32_t kModelDomainAnalog = 0;
constexpr int32_t kModelDomainDigitalTiming = 1;  // timing model of a digital primitive
constexpr int32_t kModelDomainDigitalIo = 2;      // digital I/O or interface model

struct ModelTypeInfo {
  int32_t libraryCount;   // values per model kept in a model library file (equals rowCount)
  int32_t rowCount;       // rows of the parameter table
  int32_t valueCount;     // value slots of a model object: the parameters, then derived values
  int32_t componentCode;  // the component definition that uses the type; 0 for UIO
  const ModelParamInfo* params;
  int32_t tempRow;        // row of T_MEASURED (T_ABS, T_REL_GLOBAL, T_REL_LOCAL follow); 0 none
  const char* spiceName;
  int32_t domain;
  int32_t descriptionBase;  // the description of row i is string descriptionBase + 1 + i
  int32_t unsetAsMinusOne;  // 1: a digital timing value left unset reads as -1
};

extern const std::array<ModelTypeInfo, kModelTypeCount> ModelTypeTable;

// The type's row; the type must be 0 to 38.
inline const ModelTypeInfo& ModelTypeOf(int type) { return ModelTypeTable[static_cast<size_t>(type)]; }

inline bool IsModelType(int type) { return type >= 0 && type < kModelTypeCount; }

// The first type whose SPICE name equals the word exactly (callers pass upper-case text), or -1.
int FindModelTypeByName(std::string_view typeWord);

// The row index of a parameter name (any case) in the type's table, its aliases included (VA for
// VAF and the like); -1 for a name the type does not know.
int FindModelParamIndex(int type, std::string_view name);

// The name of a parameter row; empty for a row the type does not have.
std::string GetModelParamName(int type, int row);

// The description of a parameter row from the string table; empty when it has none.
std::string ModelParamDescription(int type, int row);

// The name the model library window shows for a type; empty for the types without one
// (the digital types and LPNP).
std::string ModelTypeDisplayName(int type);
