// The class bits and quantity flags of the expression language. One bit space serves three
// purposes: the argument classes of a function (what its arguments may be, plus parser
// behaviour), the use classes of a symbol (where it may appear) and the allowed classes of a
// compile request. A symbol is usable where its use classes share a bit with the classes
// allowed at that point of the parse.
#pragma once

#include <cstdint>

// Class bits.
constexpr uint32_t kExprClassDigitalArgs = 0x00001;    // digital argument list (CHANGED family)
constexpr uint32_t kExprClassLiteralArg = 0x00004;     // next argument read as a literal value
constexpr uint32_t kExprClassPartParam = 0x00008;      // part.parameter names accepted
constexpr uint32_t kExprClassTwoState = 0x00020;       // context: two-state digital
constexpr uint32_t kExprClassFiveState = 0x00040;      // context: five-state digital
constexpr uint32_t kExprClassPinDelay = 0x00080;       // context: pin delays (CASE, DELAY)
constexpr uint32_t kExprClassNodeArg = 0x00100;        // argument is a node name
constexpr uint32_t kExprClassTransition = 0x00200;     // context: transition names
constexpr uint32_t kExprClassPartArg = 0x00400;        // argument may be a part name
constexpr uint32_t kExprClassAnalog = 0x00800;         // context: ordinary analog expression
constexpr uint32_t kExprClassDeviceQuantity = 0x01000; // resolved at ")" rather than at its name
constexpr uint32_t kExprClassOperator = 0x04000;       // operator; also context BIN
constexpr uint32_t kExprClassConstant = 0x08000;       // named constant; also context OCT
constexpr uint32_t kExprClassSimValue = 0x10000;       // bare-opcode simulator value; also DEC
constexpr uint32_t kExprClassVariable = 0x20000;       // bound variable; also context HEX
constexpr uint32_t kExprClassDifference = 0x40000;     // context: DIFA and DIFD
constexpr uint32_t kExprClassPerformance = 0x80000;    // performance function
constexpr uint32_t kExprClassPlainNumber = 0x100000;   // a plain number only
// A function whose argument classes have any of these bits opens an argument list.
constexpr uint32_t kExprClassOpensArgs = 0x180DE9;
// The contexts whose mixing at the top level of one expression is refused.
constexpr uint32_t kExprClassBin = kExprClassOperator;
constexpr uint32_t kExprClassOct = kExprClassConstant;
constexpr uint32_t kExprClassDec = kExprClassSimValue;
constexpr uint32_t kExprClassHex = kExprClassVariable;
// Classes a digital primitive's expressions use, and those of a pin-delay condition.
constexpr uint32_t kExprClassDigitalContexts = 0x161;
constexpr uint32_t kExprClassCaseCondition = 0x269;

// Quantity flags: the unit class of a value in the low 16 bits, feature flags above.
constexpr uint32_t kExprUnitMask = 0xFFFF;
constexpr uint32_t kExprUnitVoltage = 0x1;
constexpr uint32_t kExprUnitCurrent = 0x2;
constexpr uint32_t kExprUnitTime = 0x800;
constexpr uint32_t kExprUnitFrequency = 0x2000;
constexpr uint32_t kExprUnitNone = 0xFFFF;  // a function without a unit took part
constexpr uint32_t kExprFlagTemperatureLike = 0x10000;
constexpr uint32_t kExprFlagDsp = 0x20000;
constexpr uint32_t kExprFlagCoherence = 0x40000;
constexpr uint32_t kExprFlagHistory = 0x80000;
constexpr uint32_t kExprFlagDigital = 0x100000;
constexpr uint32_t kExprFlagHexRadix = 0x200000;
constexpr uint32_t kExprFlagOctRadix = 0x400000;
constexpr uint32_t kExprFlagBinRadix = 0x800000;
constexpr uint32_t kExprFlagWaveformRef = 0x1000000;
constexpr uint32_t kExprFlagDifference = 0x2000000;
constexpr uint32_t kExprFlagDecRadix = 0x4000000;
constexpr uint32_t kExprFlagStep = 0x8000000;
constexpr uint32_t kExprFlagImpulse = 0x10000000;
constexpr uint32_t kExprFlagPerformance = 0x20000000;
constexpr uint32_t kExprFlagKeepsUnit = 0x40000000;
constexpr uint32_t kExprFlagGmin = 0x80000000;

// Analysis mask bits: where an expression or a symbol may be used.
constexpr uint32_t kExprInTransient = 0x01;
constexpr uint32_t kExprInAc = 0x02;
constexpr uint32_t kExprInDc = 0x04;
constexpr uint32_t kExprOutsideAnalysis = 0x08;
constexpr uint32_t kExprInPlotLimits = 0x10;
constexpr uint32_t kExprInPerformance = 0x20;
constexpr uint32_t kExprInAnyAnalysis = 0x07;
