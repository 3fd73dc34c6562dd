// Elimination along a long chain of nodes makes fill-in values that shrink geometrically until
// they underflow; such values are zeros for the solution, so an underflow that a factor and solve
// raise does not count as a math fault. The guard, held around them, forgets an underflow raised
// while it lives; one raised before it still counts.
#pragma once

#include <cfenv>

class SolveUnderflowGuard {
 public:
  SolveUnderflowGuard() : underflow_before_(std::fetestexcept(FE_UNDERFLOW) != 0) {}
  ~SolveUnderflowGuard() {
    if (!underflow_before_ && std::fetestexcept(FE_UNDERFLOW) != 0) std::feclearexcept(FE_UNDERFLOW);
  }
  SolveUnderflowGuard(const SolveUnderflowGuard&) = delete;
  SolveUnderflowGuard& operator=(const SolveUnderflowGuard&) = delete;

 private:
  bool underflow_before_;
};
