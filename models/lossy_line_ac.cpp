// The small-signal stamps of the lossy lines: the exact two-port at the frequency of the point,
// in the wave form of the transient branch rows,
//
//   Yc V1 - P Yc V2 - P I2 - I1 = 0,   Yc V2 - P Yc V1 - P I1 - I2 = 0,
//
// with Yc = sqrt((G + jwC) / (R + jwL)) and P = exp(-LEN sqrt((R + jwL)(G + jwC))). Unlike the
// admittance parameters (Yc coth, Yc / sinh), these stay finite at the resonances of a
// lossless line.
#include <complex>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/ac_stamps.h"
#include "engine/engine_state.h"
#include "models/lossy_line.h"

namespace {

using LineComplex = std::complex<double>;

int AddLineComplex(EngineState& state, int row, int column, LineComplex value) {
  int result = AddAcMatrixReal(state, row, column, value.real());
  if (result == kOk) result = AddAcMatrixImag(state, row, column, value.imag());
  return result;
}

}  // namespace

int LoadLossyLinesAc(EngineState& state, DeviceList& list) {
  const double omega = state.ac.omega;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    const double* v = line->model->values;
    const int kind = line->model->Case();
    if (kind != kLossyCaseRlc && kind != kLossyCaseRc && kind != kLossyCaseRg && kind != kLossyCaseLc) {
      ShowMessage("NE", line->owner, kLossyLineUnsupported);
      return kErrorReported;
    }
    const LineComplex z(v[kLossyR], omega * v[kLossyL]);
    const LineComplex y(v[kLossyG], omega * v[kLossyC]);
    const LineComplex yc = std::sqrt(y / z);
    const LineComplex p = std::exp(-v[kLossyLen] * std::sqrt(z * y));
    const int p1 = line->pos1, n1 = line->neg1, p2 = line->pos2, n2 = line->neg2;
    const int b1 = line->branch1, b2 = line->branch2;
    const struct {
      int row, column;
      LineComplex value;
    } entries[] = {
        {p1, b1, 1.0},  {n1, b1, -1.0}, {p2, b2, 1.0},   {n2, b2, -1.0},
        {b1, b1, -1.0}, {b1, p1, yc},   {b1, n1, -yc},   {b1, p2, -p * yc}, {b1, n2, p * yc}, {b1, b2, -p},
        {b2, b2, -1.0}, {b2, p2, yc},   {b2, n2, -yc},   {b2, p1, -p * yc}, {b2, n1, p * yc}, {b2, b1, -p},
    };
    for (const auto& e : entries) {
      if (const int result = AddLineComplex(state, e.row, e.column, e.value); result != kOk) return result;
    }
  }
  return kOk;
}
