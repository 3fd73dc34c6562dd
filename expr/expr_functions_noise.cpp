/*
 * Computes ONOISE and INOISE from data lent through SetExprNoiseData. Only the pointer is kept,
 * one per thread, so the data must be set on the thread that evaluates and stay alive until the
 * pointer is replaced or set to null.
 */
#include "expr/expr_functions_noise.h"

#include <cmath>

#include "expr/expr_error_report.h"
#include "expr/expr_math_fault.h"
#include "expr/expr_opcodes.h"
#include "core/error_codes.h"
#include "core/last_error.h"

namespace {

thread_local const ExprNoiseData* noise_data = nullptr;

// Pairs are indexed from 0, so node 3 reads doubles 6 and 7; ground and a null vector read as 0.
Complex NodeValue(const double* vector, int node) {
  return node <= 0 || vector == nullptr ? Complex{} : Complex{vector[2 * node], vector[2 * node + 1]};
}

}  // namespace

void SetExprNoiseData(const ExprNoiseData* data) { noise_data = data; }

double NoiseValue(const ExprNoiseData& data, bool input) {
  double sum = 0;
  for (const NoiseSourceTerm& source : data.sources) {
    Complex difference = NodeValue(data.adjoint, source.nodeA);
    ComplexSub(difference, NodeValue(data.adjoint, source.nodeB));
    // A difference of 3+4j with density 2 gives 10 and adds 100 to the sum.
    const double magnitude = ComplexMag(difference) * std::fabs(source.density);
    sum += magnitude * magnitude;
  }
  // The negated test also replaces a NaN sum.
  if (!(sum > 0)) sum = 1e-50;
  const double output_noise = std::sqrt(sum);
  if (!input) return output_noise;

  double gain = 0;
  // An unknownCount of 6 covers the unknowns 1 to 3.
  for (int unknown = 1; unknown <= data.unknownCount / 2; ++unknown) {
    gain += ComplexMag(ComplexProduct(NodeValue(data.solution, unknown), NodeValue(data.output, unknown)));
  }
  gain /= data.inputReference == 0 ? 1.0 : data.inputReference;
  if (gain == 0) gain = 1e-30;
  return output_noise / gain;
}

void EvaluateNoiseFunction(ExprFunctionCall& call) {
  const bool input = call.op.opcode == kOpInoise;
  if (noise_data == nullptr) {
    SetLastErrorFromId(kExprErrorValueMissing, input ? "INOISE" : "ONOISE");
    call.context.abortFlag = kErrorPendingText;
    return;
  }
  call.result = {NoiseValue(*noise_data, input), 0};
}
