// Doubly terminated LC ladders of the passive designer: the normalized element values of the
// Butterworth and Chebyshev responses, turned into the inductors and capacitors of the filter
// type and written into the stage values (two elements per stage slot).
#pragma once

#include <vector>

class CFilter;

// Element values g_1 .. g_N (index 0 .. N-1) for equal source and load resistances.
std::vector<double> ButterworthLadderValues(int N);
std::vector<double> ChebyshevLadderValues(int N, double ripple);

// Writes the ladder of the filter's response (Butterworth or Chebyshev; other responses write
// nothing). R is the source and load resistance, F the design frequency, Fb the bandwidth.
int PassiveLadderDesign(CFilter& filter, int N, double ripple, double R, double F, double Fb);
void PassiveButterworthLadder(CFilter& filter, int N, double R, double F, double Fb);
void PassiveChebyshevLadder(CFilter& filter, int N, double ripple, double R, double F, double Fb);
