// Keeps the floating-point exception flags as they were around a piece of work whose own flags
// are of no concern to the code around it (a run reads the flags for its own faults).
#pragma once

#include <cfenv>

class KeepFloatingPointFlags {
 public:
  KeepFloatingPointFlags() : raised_(std::fetestexcept(FE_ALL_EXCEPT)) { std::fegetexceptflag(&flags_, FE_ALL_EXCEPT); }
  // Setting the flags back is far dearer than reading them (it loads the whole floating-point
  // environment): it is done only when the work changed them.
  ~KeepFloatingPointFlags() {
    if (std::fetestexcept(FE_ALL_EXCEPT) != raised_) std::fesetexceptflag(&flags_, FE_ALL_EXCEPT);
  }
  KeepFloatingPointFlags(const KeepFloatingPointFlags&) = delete;
  KeepFloatingPointFlags& operator=(const KeepFloatingPointFlags&) = delete;

 private:
  int raised_;
  std::fexcept_t flags_;
};
