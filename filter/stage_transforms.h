// The transforms the stage designs share. Band transforms map one low-pass prototype pole pair
// (or the real pole, and a zero pair) to the two sections of a bandpass or notch filter; the
// import goes the other way, rebuilding prototype entries from stage values the user edited.
// Frequencies are normalized: DesignFrequency corresponds to 1, and the band designs pass the
// centre as 1/(2 pi) so that 2 pi centre = 1. Stage i (1-based) uses prototype entry i-1; a
// band transform of stage i also writes entry i, the second section of the pair.
#pragma once

class CFilter;

void BandpassStagePair(CFilter& filter, int N, int i, double bandQ, double centre, double sigma,
                       double omega, double realSigma, double zeroOmega, int hasZeros);
void NotchStagePair(CFilter& filter, int N, int i, double bandQ, double centre, double sigma,
                    double omega, double realSigma, double zeroOmega, int hasZeros);

// Rebuilds the prototype entries of stage i from F0, Q0 and FN (SetArrays clear). Returns 0.
int ImportStageValues(CFilter& filter, int type, double scale, int N, int i);
// Poles of entry i-1 (and of the real pole entry of an odd order) from their factors.
void PolesFromFactor(CFilter& filter, int N, int i);

// Roots of a s^2 + b s + c, shown as -re +- j im.
struct PoleRoots {
  double re;
  double im;
};
PoleRoots PoleRootsForText(double a, double b, double c);

// The two positive roots magnitudes of a x^2 + b x - c = 0 and a x^2 - b x - c = 0. When
// b^2 + 4ac is not positive, r1 is 0 and r2 is left as given.
void RealRootPair(double a, double b, double c, double& r1, double& r2);
