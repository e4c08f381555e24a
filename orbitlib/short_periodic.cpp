// The short-periodic differences keep the symbols P(k) and T(j, k) of their published form.

#include "orbitlib/short_periodic.h"

#include <cmath>

#include "orbitlib/position.h"

namespace zelmor::orbitlib {

ShortPeriodicDifferences ComputeShortPeriodicTerms(const IntegrationSetup& setup,
                                                   const TermTable& series,
                                                   const TimeOffsetTable& offsets,
                                                   const MeanState& mean) {
  ShortPeriodicDifferences out;
  if (series.terms.empty()) return out;
  TermTable indexed;
  if (series.packed.size() != series.terms.size()) {
    indexed = series;
    indexed.Index();
  }
  const TermTable& table = indexed.terms.empty() ? series : indexed;
  const Triple w = setup.linear.Offsets(mean.momenta);
  const TheoryParameters V = WithConstants(setup.current, setup.linear.Constants(mean.momenta));
  const FormulaSymbols P(V);
  const FormulaSymbols T(setup.derivatives);
  const double e = P(14), eta = std::sqrt(1.0 - e * e);
  const double l = std::fmod(mean.angles[0], kTwoPi), g = std::fmod(mean.angles[1], kTwoPi),
               h = std::fmod(mean.angles[2], kTwoPi);
  const AnomalySolution a = SolveAnomaly(V, l, g);
  const double D = a.dv, s2f = a.s2v, c2f = a.c2v, s4f = a.s4v, s2u = a.s2u, c2u = a.c2u;
  const double sf = a.sinv, cf = a.cosv, su = a.sinu, cu = a.cosu;
  const double s3f = sf * c2f + cf * s2f, c3f = cf * c2f - sf * s2f;
  const double c3u = cu * c2u - su * s2u;
  const double c4f = c2f * c2f - s2f * s2f, c4u = c2u * c2u - s2u * s2u;
  // The node relation of the position, summed in another order. The two stay apart: the
  // programs' files are kept bit for bit, and a floating-point sum depends on its order.
  const double v = h + P(46) * D + P(22) * sf + P(23) * s2f + P(24) * s3f + P(25) * s4f +
                   P(29) * su - P(30) * s2u;

  // Derivatives of u, f, v by Y1, Y2, Y3, l, g, h.
  const double A1 = P(19) + 2.0 * P(49) * c2f + 4.0 * P(50) * c4f;
  const double B1 = 1.0 / (1.0 + 2.0 * P(47) * c2u - 4.0 * P(48) * c4u);
  const double Cf = P(33) * cf + 2.0 * P(34) * c2f;
  const double Du = P(36) * cu - 2.0 * P(37) * c2u - 3.0 * P(38) * c3u + 4.0 * P(39) * c4u;
  const double Vf = P(22) * cf + 2.0 * P(23) * c2f + 3.0 * P(24) * c3f + 4.0 * P(25) * c4f;
  const double Vu = P(29) * cu - 2.0 * P(30) * c2u;
  const double K =
      1.0 / ((1.0 - e * a.cosE) * (1.0 - P(31) * a.cosE) / eta + A1 * B1 * Du - P(40) + Cf);
  const double G = (1.0 - P(31) * a.cosE) * a.sinE / (1.0 - e * e);
  std::array<double, 6> du{}, df{}, dv{};
  for (int k = 1; k <= 3; ++k) {
    const double Rk = T(28, k) * D + T(27, k) * s2u;
    const double Sk = T(23, k) * D + T(30, k) * s2f - T(29, k) * s2u;
    const double Zk = T(8, k) * G + T(21, k) * a.sinE;
    df[k - 1] = (Rk - B1 * Du * Sk + Zk) * K;
    du[k - 1] = (df[k - 1] * A1 + Sk) * B1;
    dv[k - 1] = T(24, k) * D + (P(46) + Vf) * df[k - 1] + du[k - 1] * Vu;
  }
  df[3] = (Du * P(45) * B1 + 1.0 - P(40)) * K;
  du[3] = df[3] * A1 * B1 - P(45) * B1;
  dv[3] = (P(46) + Vf) * df[3] + du[3] * Vu - P(46);
  df[4] = -K * B1 * Du;
  du[4] = df[4] * A1 * B1 + B1;
  dv[4] = (P(46) + Vf) * df[4] + du[4] * Vu;
  df[5] = 0.0;
  du[5] = 0.0;
  dv[5] = 1.0;

  const std::array<double, 6> ext = ExternalArguments(mean.time, offsets);
  // The derivatives of u, f, v by the six variables multiply the sums afterwards.
  const SeriesSums sums =
      SumSeries(table, {a.u, a.v, v, ext[0], ext[1], ext[2], ext[3], ext[4], ext[5]}, w, 1.0);
  const Triple& sum_k = sums.by_angles;
  const Triple& sum_c = sums.by_momenta;
  for (int j = 0; j < 3; ++j) {
    out.momenta[j] = du[j + 3] * sum_k[0] + df[j + 3] * sum_k[1] + dv[j + 3] * sum_k[2];
    out.angles[j] = -sum_c[j] - (du[j] * sum_k[0] + df[j] * sum_k[1] + dv[j] * sum_k[2]);
  }
  return out;
}

}  // namespace zelmor::orbitlib
