// Replaces one service (a sink, a host, a function pointer, a table entry) for the life of the
// object and puts the old one back when it goes. Tests use it to swap a single service of the
// program without touching the others.
#pragma once

#include <utility>

template <typename T>
class ScopedOverride {
 public:
  ScopedOverride(T& slot, T replacement) : slot_(slot), saved_(std::move(slot)) {
    slot_ = std::move(replacement);
  }
  ~ScopedOverride() { slot_ = std::move(saved_); }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

 private:
  T& slot_;
  T saved_;
};

// A replacement of another type (a lambda for a std::function slot) converts to the slot's type.
template <typename T, typename U>
ScopedOverride(T&, U) -> ScopedOverride<T>;
