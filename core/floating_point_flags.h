// Keeps the floating-point exception flags as they were around a piece of work whose own flags
// are of no concern to the code around it (a run reads the flags for its own faults).
#pragma once

#include <cfenv>

class KeepFloatingPointFlags {
 public:
  KeepFloatingPointFlags() { std::fegetexceptflag(&flags_, FE_ALL_EXCEPT); }
  ~KeepFloatingPointFlags() { std::fesetexceptflag(&flags_, FE_ALL_EXCEPT); }
  KeepFloatingPointFlags(const KeepFloatingPointFlags&) = delete;
  KeepFloatingPointFlags& operator=(const KeepFloatingPointFlags&) = delete;

 private:
  std::fexcept_t flags_;
};
