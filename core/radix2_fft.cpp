/*
 * Reorders the points by bit-reversed index, then merges blocks of doubling length with
 * butterflies until one block spans them all.
 */
#include "core/radix2_fft.h"

#include <cmath>
#include <numbers>
#include <utility>

bool Radix2Fft(std::vector<double>& re, std::vector<double>& im, bool inverse) {
  const size_t n = re.size();
  // Zero would pass the single-bit test, so it is refused separately.
  if (n == 0 || im.size() != n || (n & (n - 1)) != 0) return false;
  // j counts in bit-reversed order: for n = 8 it runs 4, 2, 6, 1, 5, 3, 7.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    // Without this test each pair would be swapped twice and end up unmoved.
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  const double sign = inverse ? 1.0 : -1.0;
  for (size_t length = 2; length <= n; length <<= 1) {
    const double angle = sign * 2.0 * std::numbers::pi / static_cast<double>(length);
    const double wr = std::cos(angle);
    const double wi = std::sin(angle);
    for (size_t start = 0; start < n; start += length) {
      double cr = 1.0;
      double ci = 0.0;
      for (size_t k = 0; k < length / 2; ++k) {
        const size_t a = start + k;
        const size_t b = a + length / 2;
        const double tr = re[b] * cr - im[b] * ci;
        const double ti = re[b] * ci + im[b] * cr;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
        // The new real part waits in next because ci still needs the old cr.
        const double next = cr * wr - ci * wi;
        ci = cr * wi + ci * wr;
        cr = next;
      }
    }
  }
  if (inverse) {
    for (size_t i = 0; i < n; ++i) {
      re[i] /= static_cast<double>(n);
      im[i] /= static_cast<double>(n);
    }
  }
  return true;
}
