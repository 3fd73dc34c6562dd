// A value carried with its partial derivatives against the three channel voltages vgs, vds and
// vbs (forward-mode differentiation). The level 2 and 3 channel equations are written once, for
// doubles and for this type: evaluated on it, one pass gives the drain current and its exact
// analytical conductances gm, gds and gmbs by the chain rule, whatever the region.
#pragma once

#include <cmath>

#include "core/real_complex_math.h"

struct MosDual {
  double v = 0.0;                     // the value
  double dg = 0.0, dd = 0.0, db = 0.0;  // its slopes against vgs, vds, vbs

  MosDual() = default;
  MosDual(double value) : v(value) {}  // NOLINT: constants mix freely with voltages
  MosDual(double value, double g, double d, double b) : v(value), dg(g), dd(d), db(b) {}
};

// A new value from a function's value f at x and its slope df there.
inline MosDual ChainMosDual(const MosDual& x, double f, double df) {
  return {f, df * x.dg, df * x.dd, df * x.db};
}

inline MosDual operator-(const MosDual& a) { return {-a.v, -a.dg, -a.dd, -a.db}; }
inline MosDual operator+(const MosDual& a, const MosDual& b) {
  return {a.v + b.v, a.dg + b.dg, a.dd + b.dd, a.db + b.db};
}
inline MosDual operator-(const MosDual& a, const MosDual& b) {
  return {a.v - b.v, a.dg - b.dg, a.dd - b.dd, a.db - b.db};
}
inline MosDual operator*(const MosDual& a, const MosDual& b) {
  return {a.v * b.v, a.dg * b.v + a.v * b.dg, a.dd * b.v + a.v * b.dd, a.db * b.v + a.v * b.db};
}
inline MosDual operator/(const MosDual& a, const MosDual& b) {
  const double q = a.v / b.v;
  return {q, (a.dg - q * b.dg) / b.v, (a.dd - q * b.dd) / b.v, (a.db - q * b.db) / b.v};
}
inline MosDual operator+(const MosDual& a, double b) { return {a.v + b, a.dg, a.dd, a.db}; }
inline MosDual operator+(double a, const MosDual& b) { return b + a; }
inline MosDual operator-(const MosDual& a, double b) { return {a.v - b, a.dg, a.dd, a.db}; }
inline MosDual operator-(double a, const MosDual& b) { return {a - b.v, -b.dg, -b.dd, -b.db}; }
inline MosDual operator*(const MosDual& a, double b) { return {a.v * b, a.dg * b, a.dd * b, a.db * b}; }
inline MosDual operator*(double a, const MosDual& b) { return b * a; }
inline MosDual operator/(const MosDual& a, double b) { return {a.v / b, a.dg / b, a.dd / b, a.db / b}; }
inline MosDual operator/(double a, const MosDual& b) { return MosDual(a) / b; }

// The value alone, for the branches the equations take.
inline double Value(double x) { return x; }
inline double Value(const MosDual& x) { return x.v; }

inline MosDual sqrt(const MosDual& x) {
  const double r = std::sqrt(x.v);
  return ChainMosDual(x, r, r > 0.0 ? 0.5 / r : 0.0);
}
inline MosDual fabs(const MosDual& x) { return x.v < 0.0 ? -x : x; }
inline MosDual exp(const MosDual& x) {
  const double e = std::exp(x.v);
  return ChainMosDual(x, e, e);
}
inline MosDual log(const MosDual& x) { return ChainMosDual(x, std::log(x.v), 1.0 / x.v); }
inline MosDual cbrt(const MosDual& x) {
  const double r = std::cbrt(x.v);
  return ChainMosDual(x, r, r != 0.0 ? r / (3.0 * x.v) : 0.0);
}
inline MosDual atan(const MosDual& x) { return ChainMosDual(x, std::atan(x.v), 1.0 / (1.0 + x.v * x.v)); }
inline MosDual cos(const MosDual& x) { return ChainMosDual(x, std::cos(x.v), -std::sin(x.v)); }

// SafeExp's limit on the argument: beyond it the value is constant and the slope 0.
inline double MosSafeExp(double x) { return SafeExp(x); }
inline MosDual MosSafeExp(const MosDual& x) {
  const double e = SafeExp(x.v);
  return ChainMosDual(x, e, x.v > -350.0 && x.v < 350.0 ? e : 0.0);
}

// The larger or smaller of two values, with its own slopes.
template <class A, class B>
auto MosMax(const A& a, const B& b) -> decltype(a + b) {
  return Value(a) >= Value(b) ? decltype(a + b)(a) : decltype(a + b)(b);
}
template <class A, class B>
auto MosMin(const A& a, const B& b) -> decltype(a + b) {
  return Value(a) <= Value(b) ? decltype(a + b)(a) : decltype(a + b)(b);
}
