/*
 * Computes LC ladder elements and stores them in the stage slots. PassiveLadderDesign picks the
 * response, the value functions return a normalized list, and PlaceElement scales each entry to
 * the resistance and frequency and transforms it for the filter type.
 */
#include "filter/passive_ladder.h"

#include <cmath>
#include <numbers>

#include "filter/filter_data.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Places element k (1-based) with normalized value g into its stage slot.
void PlaceElement(CFilter& filter, int k, double g, double R, double w, double wb) {
  // Elements 1 and 2 share slot 1, elements 3 and 4 slot 2, and so on. Elements beyond the last
  // slot are dropped without an error.
  const int j = (k - 1) / 2 + 1;
  if (j >= kFilterStageSlots) return;
  auto& v = filter.StageValues;
  const double Cn = g / R;
  const double Ln = g * R;
  const bool standard = filter.Spec.PassiveCircuit != kPassiveDual;
  // The dual circuit swaps the shunt and series positions, so the first element is in series.
  const bool shunt = standard ? k % 2 == 1 : k % 2 == 0;
  // A band filter needs both L and C for each element, so odd and even elements use separate rows
  // to keep the two resonators of a slot apart.
  const int row_c = k % 2 == 1 ? kRowC1 : kRowC2;
  const int row_l = k % 2 == 1 ? kRowL1 : kRowL2;
  switch (filter.Spec.Type) {
    case kFilterLowPass:
      if (shunt)
        v[kRowC1][j] = Cn / w;
      else
        v[kRowL1][j] = Ln / w;
      break;
    case kFilterHighPass:
      if (shunt)
        v[kRowL1][j] = 1 / (w * Cn);
      else
        v[kRowC1][j] = 1 / (w * Ln);
      break;
    // In both band types L * C is 1 / (w * w) for each resonator, so they are all tuned to the
    // centre while wb sets the width.
    case kFilterBandpass:
      if (shunt) {  // parallel resonator
        v[row_c][j] = Cn / wb;
        v[row_l][j] = wb / (w * w * Cn);
      } else {  // series resonator
        v[row_l][j] = Ln / wb;
        v[row_c][j] = wb / (w * w * Ln);
      }
      break;
    case kFilterNotch:
      if (shunt) {  // series resonator
        v[row_l][j] = 1 / (Cn * wb);
        v[row_c][j] = Cn * wb / (w * w);
      } else {  // parallel resonator
        v[row_c][j] = 1 / (Ln * wb);
        v[row_l][j] = Ln * wb / (w * w);
      }
      break;
    default:
      break;
  }
}

void PlaceLadder(CFilter& filter, const std::vector<double>& g, double R, double F, double Fb) {
  const double w = 2 * kPi * F;
  const double wb = 2 * kPi * Fb;
  for (std::size_t k = 1; k <= g.size(); ++k)
    PlaceElement(filter, static_cast<int>(k), g[k - 1], R, w, wb);
}

}  // namespace

std::vector<double> ButterworthLadderValues(int N) {
  std::vector<double> g;
  // N = 3 gives 1, 2, 1. N below 1 returns an empty list, and nothing is placed.
  for (int k = 1; k <= N; ++k) g.push_back(2 * std::sin((2 * k - 1) * kPi / (2 * N)));
  return g;
}

std::vector<double> ChebyshevLadderValues(int N, double ripple) {
  std::vector<double> g;
  if (N < 1) return g;
  // Zero ripple would make the tanh below zero and beta infinite, hence the floor.
  const double r = ripple <= 1e-6 ? 1e-6 : ripple;
  const double beta = std::log(1 / std::tanh(r / 17.37));
  const double gamma = std::sinh(beta / (2 * N));
  auto a = [N](int k) { return std::sin((2 * k - 1) * kPi / (2 * N)); };
  auto b = [N, gamma](int k) {
    const double s = std::sin(k * kPi / N);
    return gamma * gamma + s * s;
  };
  g.push_back(2 * a(1) / gamma);
  // Each value depends on the one before it, stored at g[k - 2]. Ripple 0.5 and N = 3 give about
  // 1.596, 1.097, 1.596.
  for (int k = 2; k <= N; ++k) g.push_back(4 * a(k - 1) * a(k) / (b(k - 1) * g[k - 2]));
  return g;
}

// Responses other than these two leave the stage values as they were, and the result is still 0.
int PassiveLadderDesign(CFilter& filter, int N, double ripple, double R, double F, double Fb) {
  if (filter.Spec.Response == kResponseButterworth)
    PassiveButterworthLadder(filter, N, R, F, Fb);
  else if (filter.Spec.Response == kResponseChebyshev)
    PassiveChebyshevLadder(filter, N, ripple, R, F, Fb);
  return 0;
}

void PassiveButterworthLadder(CFilter& filter, int N, double R, double F, double Fb) {
  PlaceLadder(filter, ButterworthLadderValues(N), R, F, Fb);
}

void PassiveChebyshevLadder(CFilter& filter, int N, double ripple, double R, double F, double Fb) {
  PlaceLadder(filter, ChebyshevLadderValues(N, ripple), R, F, Fb);
}
