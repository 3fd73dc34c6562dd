// The definition codes of the digital primitives, as the digital engine dispatches on them. They
// are the rows of the component definition table (circuit/component_definition_table.cpp), which
// sits above the engine; the engine keeps only the numbers it evaluates by.
#pragma once

enum PrimitiveCode : int {
  kPrimitiveAdc = 56,
  kPrimitiveDac = 57,
  kPrimitiveBuf = 58,
  kPrimitiveInv = 59,
  kPrimitiveAnd = 60,
  kPrimitiveNand = 61,
  kPrimitiveOr = 62,
  kPrimitiveNor = 63,
  kPrimitiveXor = 64,
  kPrimitiveNxor = 65,
  kPrimitiveAo = 74,
  kPrimitiveOa = 75,
  kPrimitiveAoi = 76,
  kPrimitiveOai = 77,
  kPrimitiveBuf3 = 78,
  kPrimitiveInv3 = 79,
  kPrimitiveAnd3 = 80,
  kPrimitiveNand3 = 81,
  kPrimitiveOr3 = 82,
  kPrimitiveNor3 = 83,
  kPrimitiveXor3 = 84,
  kPrimitiveNxor3 = 85,
  kPrimitiveJkff = 94,
  kPrimitiveDff = 95,
  kPrimitiveSrff = 96,
  kPrimitiveDltch = 97,
  kPrimitivePullUp = 98,
  kPrimitivePullDown = 99,
  kPrimitiveDelayLine = 100,
  kPrimitivePland = 101,
  kPrimitivePlor = 102,
  kPrimitivePlxor = 103,
  kPrimitivePlnand = 104,
  kPrimitivePlnor = 105,
  kPrimitivePlnxor = 106,
  kPrimitivePlandc = 107,
  kPrimitivePlorc = 108,
  kPrimitivePlxorc = 109,
  kPrimitivePlnandc = 110,
  kPrimitivePlnorc = 111,
  kPrimitivePlnxorc = 112,
  kPrimitiveStim = 117,
  kPrimitiveLogicExp = 120,
  kPrimitivePinDelay = 121,
  kPrimitiveConstraint = 122,
  kPrimitiveFileStim = 124,
  kPrimitiveDigitalSwitch = 128,
  kPrimitiveDigitalState = 130,
};

// The number of definition codes (the size of tables indexed by code).
constexpr int kPrimitiveCodeCount = 138;

// Whether a kind inverts its output (INV, NAND, NOR, NXOR, their array and tri-state forms, AOI,
// OAI); one row per definition code.
bool IsInvertingPrimitive(int code);
