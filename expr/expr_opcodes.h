// The opcodes of compiled expressions. The compiler emits them, the checking passes order and
// fold them, the evaluator runs them; the digital engine runs the digital ones from its own
// compact copy. Several spellings of the language share one opcode.
#pragma once

#include <cstdint>

enum ExprOpcode : int16_t {
  kOpEnd = 0,               // end of the work list (never in a finished expression)
  kOpDigitalLiteral = 1,    // a digital state code, pushed as a number
  kOpTwoStateLiteral = 2,   // compile-time form of a digital literal
  kOpDigitalNode = 3,       // the 16-bit state of a digital node
  kOpValue = 4,             // the double at the bound address
  kOpModelParam = 5,        // the bound model parameter
  kOpComplexValue = 6,      // the complex value at the bound address
  kOpConstant = 7,          // the op's own double
  kOpDelayConstant = 8,     // a DELAY argument (digital engine only)
  kOpDevice = 9,            // placeholder holding a device for the next op
  kOpHistorySlot = 10,      // state kept between evaluation points
  kOpVoltage = 11,          // V and the terminal forms (compile-time marker)
  kOpCurrent = 12,
  kOpFluxDensity = 13,      // B of a magnetic core
  kOpFieldStrength = 14,    // H of a magnetic core
  kOpCharge = 15,
  kOpCapacitance = 16,
  kOpFlux = 17,
  kOpInductance = 18,
  kOpResistance = 19,
  kOpPartPower = 20,        // PG, PD, PS
  kOpSeparator = 23,        // argument separator (never in a finished expression)
  kOpComplexFrequency = 29, // S
  kOpRe = 35,
  kOpIm = 36,
  kOpMag = 37,
  kOpPh = 38,
  kOpGd = 39,
  kOpInoise = 40,
  kOpOnoise = 41,
  kOpImport = 42,
  kOpSum = 43,
  kOpDel = 44,
  kOpRms = 45,
  kOpAvg = 46,
  kOpHarm = 47,
  kOpFft = 48,
  kOpIft = 49,
  kOpConj = 50,
  kOpPsd = 51,
  kOpCmul = 52,
  kOpCs = 53,
  kOpCc = 54,
  kOpAs = 55,
  kOpAc = 56,
  kOpCoh = 57,
  kOpVectorRe = 58,         // 58-65: forms of RE, IM, MAG, PH, SUM, DEL, RMS, AVG in DSP
  kOpVectorIm = 59,
  kOpVectorMag = 60,
  kOpVectorPh = 61,
  kOpVectorSum = 62,
  kOpVectorDel = 63,
  kOpVectorRms = 64,
  kOpVectorAvg = 65,
  kOpThd = 66,
  kOpIhd = 67,
  kOpPow = 68,              // ** and POW
  kOpMod = 69,
  kOpDiv = 70,              // integer quotient
  kOpSin = 71,
  kOpCos = 72,
  kOpLn = 73,
  kOpExp = 74,
  kOpTan = 75,
  kOpAtn = 76,
  kOpAbs = 77,
  kOpNot = 78,
  kOpLog = 79,
  kOpDb = 80,
  kOpSqrt = 81,
  kOpSgn = 82,
  kOpCosh = 83,
  kOpSinh = 84,
  kOpTanh = 85,
  kOpCoth = 86,
  kOpRnd = 87,
  kOpAnd = 88,
  kOpOr = 89,
  kOpXor = 90,
  kOpLess = 91,
  kOpGreater = 92,
  kOpGreaterEqual = 93,
  kOpLessEqual = 94,
  kOpNotEqual = 95,
  kOpEqual = 96,
  kOpMultiply = 100,
  kOpDivide = 101,
  kOpAdd = 102,
  kOpSubtract = 103,
  kOpTilde = 104,
  kOpAmpersand = 105,
  kOpCaret = 106,
  kOpBar = 107,
  kOpDigitalNot = 108,      // "~" of a two-state operand
  kOpDivideInverted = 109,  // division for model parameters stored inverted
  kOpNegate = 110,          // unary minus
  kOpCloseParen = 111,      // compile-time only
  kOpOpenParen = 112,       // compile-time only
  kOpNand = 115,
  kOpNor = 116,
  kOpDigitalState = 120,    // D
  kOpRadix = 121,           // BIN, BINARY, OCT, DEC, HEX
  kOpDifa = 122,
  kOpCase = 123,
  kOpCaseDefault = 124,
  kOpAcos = 125,
  kOpAsin = 126,
  kOpDifd = 127,
  kOpDigitalConstant = 130, // a constant in a digital op array
  kOpLocalName = 132,       // digital primitive pin or local (index)
  kOpLocalTwoState = 133,   // a two-state pin or local (index)
  kOpAcNodeVoltage = 134,   // node index; complex node value in AC
  kOpCaseBranch = 141,
  kOpStp = 150,
  kOpImpulse = 151,
  kOpAtan2 = 152,
  kOpMin = 153,
  kOpMax = 154,
  kOpIf = 155,
  kOpLimit = 156,
  kOpDdt = 157,
  kOpSdt = 158,
  kOpPwr = 159,
  kOpPwrs = 160,
  kOpAcosh = 161,
  kOpAsinh = 162,
  kOpAtanh = 163,
  kOpImaginaryUnit = 164,   // J
  kOpTable = 165,
  kOpTransitionFirst = 256, // 256 + 16 x from-level + to-level (L 1, H 2, Z 4, $ 8)
  kOpTransitionLast = 511,
  kOpDelay = 512,
  kOpChanged = 513,
  kOpChangedLh = 514,
  kOpChangedHl = 515,
  kOpStoredWaveform = 516,  // a plotted waveform's value at the current point
  kOpWaveformRef = 517,     // a performance function's waveform argument
  kOpVectorElement = 518,   // one stored point of a DSP vector
  kOpPerformanceFirst = 520,  // 520-540: RISE_TIME ... SLOPE
  kOpPerformanceLast = 540,
  kOpWaveformX = 551,
  kOpWaveformY = 552,
  kOpSubExpression = 553,
  kOpJ0 = 568,
  kOpJ1 = 569,
  kOpJn = 570,
  kOpY0 = 571,
  kOpY1 = 572,
  kOpYn = 573,
  kOpSeries = 574,
  kOpFact = 575,
  kOpSeriesIndex = 576,
  kOpDd = 578,
  kOpSd = 579,
};

// Ops that push a value onto the evaluation stack.
constexpr bool IsValuePushOpcode(int opcode) {
  switch (opcode) {
    case kOpDigitalLiteral: case kOpDigitalNode: case kOpValue: case kOpModelParam:
    case kOpComplexValue: case kOpConstant: case kOpDevice: case kOpHistorySlot:
    case kOpComplexFrequency: case kOpInoise: case kOpOnoise: case kOpRnd:
    case kOpAcNodeVoltage: case kOpImaginaryUnit: case kOpStoredWaveform: case kOpWaveformRef:
    case kOpSubExpression: case kOpSeriesIndex:
      return true;
    default:
      return false;
  }
}

// The DSP functions (47-67), which the plot windows apply to stored vectors.
constexpr bool IsDspOpcode(int opcode) { return opcode >= kOpHarm && opcode <= kOpIhd; }
