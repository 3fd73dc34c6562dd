// The discrete Fourier transform of a power-of-two number of complex points, in place: the
// forward transform with the negative exponent, the inverse with the positive exponent and the
// division by the count.
#pragma once

#include <vector>

// Transforms (re, im) in place; both hold the same power-of-two count of points. False (nothing
// changed) when the count is not a power of two or the sizes differ.
bool Radix2Fft(std::vector<double>& re, std::vector<double>& im, bool inverse);
