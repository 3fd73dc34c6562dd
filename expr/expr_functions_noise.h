// ONOISE and INOISE: the output and input noise of the noise analysis at the current frequency.
// The noise analysis hands its data over while it evaluates its expressions; without them the
// two names have no value and stop the evaluation with a message.
#pragma once

#include <span>

#include "expr/expr_functions_call.h"

// One noise source: the nodes it lies between (0 for ground) and its noise density.
struct NoiseSourceTerm {
  int nodeA = 0;
  int nodeB = 0;
  double density = 0.0;
};

// What the noise analysis computed at the current frequency. Complex vectors are (re, im) pairs
// by index.
struct ExprNoiseData {
  std::span<const NoiseSourceTerm> sources;
  const double* adjoint = nullptr;   // the adjoint solution, by node
  const double* solution = nullptr;  // the complex solution, by unknown (1 to unknownCount / 2)
  const double* output = nullptr;    // the output vector of the noise analysis, by unknown
  int unknownCount = 0;              // N: twice the number of complex unknowns
  double inputReference = 0.0;       // magnitude of the input reference (0 counts as 1)
};

// Hands the noise data to ONOISE and INOISE (null: none).
void SetExprNoiseData(const ExprNoiseData* data);

// ONOISE (input = false): the square root of the sum over the sources of |(a - b) x d|^2, a and
// b the adjoint values at the source's nodes and d its density; a sum that is not positive
// counts as 1e-50. INOISE: ONOISE divided by the gain, the sum over the complex unknowns of
// |solution x output| divided by the input reference (a zero gain counts as 1e-30).
double NoiseValue(const ExprNoiseData& data, bool input);

// The body of ONOISE and INOISE.
void EvaluateNoiseFunction(ExprFunctionCall& call);
