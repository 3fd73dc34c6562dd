// Program-wide values of the filter design: the prototype table that the prototypes fill and the
// stage designs read, and the order and frequencies of the last design run.
#pragma once

#include <array>

#include "filter/filter_data.h"

using PrototypeColumn = std::array<double, kFilterStageSlots>;

// Nine columns indexed by prototype entry (or, after a band transform, by section).
struct PrototypeTableColumns {
  PrototypeColumn ProtoGain{};    // stage gain factor (band transforms)
  PrototypeColumn ProtoW0Sq{};    // w0^2, the constant term of s^2 + b1 s + b0
  PrototypeColumn ProtoB1{};      // b1 = 2 sigma = w0 / Q
  PrototypeColumn ProtoAux1{};    // working copies of the band designs
  PrototypeColumn ProtoAux2{};
  PrototypeColumn ProtoAux3{};
  PrototypeColumn ProtoSigma{};   // sigma > 0: the pole is -sigma +- j omega
  PrototypeColumn ProtoOmega{};
  PrototypeColumn ProtoZeroSq{};  // wz^2 of a transmission zero pair, 0 when there is none
};

extern PrototypeTableColumns PrototypeTable;
extern int DesignOrder;
extern double DesignFrequency;    // Hz
extern double BandLowFrequency;   // Hz, the band edges the AC sweep refines
extern double BandHighFrequency;  // Hz

// Sets all nine columns to 0.
void ClearPrototypeTable();
