// The standard attributes of placed components: 59 names known by id, so that the attributes
// every part kind carries (PART, VALUE, MODEL...) are stored and compared as small numbers.
// Names beginning with a blank belong to attributes the program sets for its own use.
#pragma once

#include <string>
#include <string_view>

// Standard attribute ids, rows of the standard attribute table.
enum AttributeId : int {
  kAttrPart = 1,
  kAttrValue = 2,
  kAttrModel = 3,
  kAttrFile = 4,
  kAttrName = 5,
  kAttrTimingModel = 6,
  kAttrIoModel = 7,
  kAttrMinTypMaxDelay = 8,
  kAttrIoLevel = 9,
  kAttrPowerNode = 10,
  kAttrGroundNode = 11,
  kAttrFormat = 12,
  kAttrCommand = 13,
  kAttrTimeStep = 14,
  kAttrLogic = 15,
  kAttrPinDelay = 16,
  kAttrConstraint = 17,
  kAttrData = 18,
  kAttrText = 19,
  kAttrFormula = 20,
  kAttrInductors = 21,
  kAttrCoupling = 22,
  kAttrTable = 23,
  kAttrLaplace = 24,
  kAttrFreq = 25,
  kAttrChebyshev = 26,
  kAttrRef = 27,
  kAttrExpression = 28,
  kAttrParams = 29,
  kAttrSigNames = 30,
  kAttrTextParams = 31,
  kAttrIsDtoA = 32,
  kAttrSpiceName = 33,
  kAttrKeyword = 34,
  kAttrInitialState = 35,
  kAttrClockFrequency = 36,
  kAttrZExpression = 37,
  kAttrInputExpression = 38,
  kAttrSampleExpression = 39,
  kAttrPeriod = 40,
  kAttrTempPart = 41,
  kAttrPackage = 42,
  kAttrGate = 43,
  kAttrCompName = 44,
  kAttrSliderMin = 45,
  kAttrSliderMax = 46,
  kAttrCompTempName = 47,
  kAttrCurrent = 48,
  kAttrCurrentGate = 49,
  kAttrCurrentDrain = 50,
  kAttrCurrentSource = 51,
  kAttrCurrentBulk = 52,
  kAttrCurrentBase = 53,
  kAttrCurrentCollector = 54,
  kAttrCurrentEmitter = 55,
  kAttrCurrentSubstrate = 56,
  kAttrCurrentIn = 57,
  kAttrCurrentOut = 58,
  kAttrNoiseExpression = 59,
};

constexpr int kStandardAttributeCount = 59;

// The id of the first standard attribute whose name equals the text without regard to case,
// or -1 when the text is no standard name.
int AttributeIdFromName(std::string_view name);

// The table name of a standard id; an empty text for an id outside 1 to 59.
std::string_view AttributeName(int id);

// Whether an id is one of the 59 standard ids.
constexpr bool IsStandardAttributeId(int id) { return id >= 1 && id <= kStandardAttributeCount; }
