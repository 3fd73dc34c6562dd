/*
 * Grows the per-point arrays in whole blocks, so that At can index a point without checking sizes.
 */
#include "expr/expr_vector_context.h"

#include <cstddef>
#include <new>

#include "core/error_codes.h"

int ExprVectorContext::EnsureComplexBlocks(int pointIndex) {
  // Point 63 still needs one block, point 64 needs two.
  const size_t blocks = static_cast<size_t>(pointIndex) / kVectorBlockSize + 1;
  try {
    for (auto& array : arrays) {
      if (array.size() < blocks) array.resize(blocks, ComplexBlock{});
    }
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}
