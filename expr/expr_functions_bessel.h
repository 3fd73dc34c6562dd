// Bessel functions and factorials of the expression language: J0, J1, JN, Y0, Y1, YN and FACT.
// Real arguments use the C library's Bessel functions; complex arguments, and JN and YN when
// their number of terms is given, use the power series.
#pragma once

#include "expr/expr_functions_call.h"
#include "core/real_complex_math.h"

// n! for 0 <= n <= 170 (larger n count as 170), formed in extended precision; 0 for n < 0.
double Factorial(int n);

// 1 + 1/2 + ... + 1/n; 0 for n < 1.
double HarmonicSum(int n);

// J_n(z) from its power series with terms + 1 terms (at most 81); the sum stops early at a term
// beyond 1e300 or below 1e-300. A negative order gives (-1)^n J_-n.
Complex BesselJSeries(int order, const Complex& z, int terms);

// Y_n(z) from its series (built on BesselJSeries, ln(z/2) and harmonic sums). A negative order
// gives (-1)^n Y_-n.
Complex BesselYSeries(int order, const Complex& z, int terms);

// The bodies of J0, J1, JN, Y0, Y1, YN and FACT. An order no double result can carry (above 170
// for the series, whose (n+k)! would overflow, and above 100000 for the library, whose time grows
// with the order) is the function's error "Total loss of significance" at once.
void EvaluateBesselFunction(ExprFunctionCall& call);
void EvaluateFactorial(ExprFunctionCall& call);
