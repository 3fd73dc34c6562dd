/*
 * Gives the stage designs their shared helpers for circuit lookup, text building and gain checks.
 * The bandpass and notch designs start in BeginBandStageDesign, which resets StageGainProduct to
 * 1; GainAdjustTest compares that running product with the wanted gain.
 */
#include "filter/stage_designs.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/error_codes.h"
#include "filter/design_state.h"
#include "filter/filter_checks.h"
#include "filter/filter_data.h"
#include "filter/filter_messages.h"
#include "filter/prototypes.h"

int StageCircuitOf(const CFilter& filter, int i) {
  if (!filter.IsActive) return filter.Spec.PassiveCircuit;
  const int type = filter.Spec.Type;
  const int response = filter.Spec.Response;
  // All three indices are tested before the table is read; a value out of range falls back to
  // Sallen-Key.
  if (type < 0 || type >= kFilterTypeCount || response < 0 || response >= kFilterResponseCount ||
      i < 1 || i > kFilterStageSlots)
    return kCircuitSallenKey;
  return filter.Spec.StageCircuit[type][response][i - 1];
}

void AppendStageText(std::string& text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring uses up a va_list, so it gets the copy and args stays fresh for the writing pass.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length > 0) {
    // One char more than the text, for the terminator vsnprintf writes; the resize drops it.
    std::string piece(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(piece.data(), piece.size(), format, args);
    piece.resize(static_cast<std::size_t>(length));
    text += piece;
  }
  va_end(args);
}

void GainAdjustTest(CFilter& filter, double gain) {
  const double wanted = std::fabs(gain);
  const double product = std::fabs(filter.StageGainProduct);
  const double smaller = std::min(wanted, product);
  // The difference is taken relative to the smaller gain: 10 wanted and 10.02 reached give 0.02 /
  // 10 = 0.002, so an adjustment is needed. If either is zero, any difference counts.
  filter.GainAdjustNeeded = smaller > 0 ? std::fabs(wanted - product) / smaller > 0.001 : wanted != product;
}

int CheckGainRange(const CFilter& filter, double K) {
  if (K > 1e9) {
    FilterError(filter, kMessageGainTooHigh, 0, 0);
    return kErrorReported;
  }
  if (K < 1e-9) {
    FilterError(filter, kMessageGainTooLow, 0, 0);
    return kErrorReported;
  }
  return kOk;
}

int BeginBandStageDesign(CFilter& filter, int N, double ripple, double steepness,
                         double stopbandAtten) {
  const int result =
      ComputePrototype(filter, filter.Spec.Response, N, ripple, steepness, stopbandAtten);
  if (result != kOk) return result;
  filter.StageGainProduct = 1;
  PrototypeTableColumns& t = PrototypeTable;
  for (int j = 0; j < N; ++j) {
    t.ProtoAux1[j] = t.ProtoW0Sq[j];
    t.ProtoAux2[j] = t.ProtoB1[j];
    t.ProtoAux3[j] = t.ProtoZeroSq[j];
  }
  return kOk;
}
