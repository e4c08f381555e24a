// The anomaly, latitude and node relations keep the symbols P(k) of their published form.

#include "orbitlib/position.h"

#include <array>
#include <cmath>

#include "common/units.h"

namespace zelmor::orbitlib {
namespace {

// A quarter turn as the published relations write it, to 16 digits: three units of the last place
// below pi/2, kept so that the positions stay as they were.
constexpr double kQuarterTurn = 1.570796326794896;
constexpr int kMostPasses = 200;

struct PositionGeometry {
  AnomalySolution a;
  double rho, zeta;
  Vector3 position;
};

PositionGeometry Geometry(const TheoryParameters& p, const Triple& angles) {
  const FormulaSymbols P(p);
  PositionGeometry g;
  g.a = SolveAnomaly(p, angles[0], angles[1]);
  const AnomalySolution& s = g.a;
  const double c = P(3), sigma = P(4), a = P(8), e = P(9), si = P(10), ci = P(11);
  g.rho = a * (1.0 - e * s.cosE);
  g.zeta = (P(15) - si * s.cosu) / (1.0 - P(16) * s.cosu);
  const double rxy = std::sqrt((1.0 - g.zeta * g.zeta) * (g.rho * g.rho + c * c));
  const double A = P(20) - ci * s.cosu;
  const double N = 1.0 / std::sqrt(A * A + s.sinu * s.sinu);
  const double cA = A * N, sA = s.sinu * N;
  // The short-periodic differences sum this node relation in another order. The two stay apart:
  // the programs' files are kept bit for bit, and a floating-point sum depends on its order.
  const double node = angles[2] + P(46) * s.dv + P(29) * s.sinu - P(30) * s.s2u + kQuarterTurn +
                      P(24) * (s.sinv * s.c2v + s.cosv * s.s2v) + P(22) * s.sinv + P(23) * s.s2v +
                      P(25) * s.s4v;
  const double cn = std::cos(node), sn = std::sin(node);
  g.position = {(sA * cn - cA * sn) * rxy, (sA * sn + cA * cn) * rxy, g.rho * g.zeta + sigma * c};
  return g;
}

// sin x and cos x from those of a nearby x0: the passes of the anomaly iteration soon change
// their angles by little, and turning the last values is then exact to rounding.
inline std::array<double, 2> SinCosNear(double x, double x0, double s0, double c0) {
  const double d = x - x0;
  if (!(std::fabs(d) <= 1e-3)) return {std::sin(x), std::cos(x)};
  const double d2 = d * d;
  const double sd = d * (1.0 - d2 * (1.0 / 6.0 - d2 * (1.0 / 120.0 - d2 * (1.0 / 5040.0))));
  const double cd = 1.0 - d2 * (0.5 - d2 * (1.0 / 24.0 - d2 * (1.0 / 720.0)));
  return {s0 * cd + c0 * sd, c0 * cd - s0 * sd};
}

}  // namespace

AnomalySolution SolveAnomaly(const TheoryParameters& p, double l, double g) {
  const FormulaSymbols P(p);
  const double eps = P(14);
  const double beta = std::sqrt(1.0 - eps * eps);
  l = std::fmod(l, kTwoPi);
  g = std::fmod(g, kTwoPi);
  AnomalySolution s{};
  s.sinE = std::sin(l);
  s.cosE = std::cos(l);
  s.sinv = s.sinE;
  s.cosv = s.cosE;
  s.sinu = 0.0;
  s.cosu = 1.0;
  s.v = l;
  double previous = l, previous_u = 0.0;
  // A fixed-point iteration gains a factor of about e a pass: fifteen passes, enough below
  // e = 0.3, would leave kilometres at e = 0.7, so it runs until it settles.
  for (int pass = 0; pass < kMostPasses; ++pass) {
    s.dv = s.v - l;
    s.s2v = 2.0 * s.sinv * s.cosv;
    s.c2v = s.cosv * s.cosv - s.sinv * s.sinv;
    s.s4v = 2.0 * s.s2v * s.c2v;
    s.s2u = 2.0 * s.sinu * s.cosu;
    s.c2u = s.cosu * s.cosu - s.sinu * s.sinu;
    s.s4u = 2.0 * s.s2u * s.c2u;
    s.E = l + P(31) * s.sinE + P(40) * s.dv - P(33) * s.sinv - P(34) * s.s2v - P(36) * s.sinu +
          P(37) * s.s2u - P(39) * s.s4u + P(38) * (s.sinu * s.c2u + s.cosu * s.s2u);
    const auto [sE, cE] = SinCosNear(s.E, previous, s.sinE, s.cosE);
    s.sinE = sE;
    s.cosE = cE;
    const double f = 1.0 / (1.0 - eps * s.cosE);
    s.sinv = beta * f * s.sinE;
    s.cosv = (s.cosE - eps) * f;
    s.v =
        s.E + std::atan((s.sinv * s.cosE - s.cosv * s.sinE) / (s.cosv * s.cosE + s.sinv * s.sinE));
    s.u = g + P(45) * s.dv + P(49) * s.s2v + P(50) * s.s4v - P(47) * s.s2u + P(48) * s.s4u + s.v;
    const auto [su, cu] = SinCosNear(s.u, previous_u, s.sinu, s.cosu);
    s.sinu = su;
    s.cosu = cu;
    previous_u = s.u;
    if (std::fabs(previous - s.E) < 1e-10) break;
    previous = s.E;
  }
  return s;
}

Vector3 ElementsToPosition(const TheoryParameters& p, const Triple& angles) {
  return Geometry(p, angles).position;
}

PositionVelocity ComputePositionVelocity(const TheoryParameters& p, const Triple& angles) {
  const FormulaSymbols P(p);
  const PositionGeometry g = Geometry(p, angles);
  const AnomalySolution& s = g.a;
  const double eps = P(14), beta = std::sqrt(1.0 - eps * eps);
  const double c = P(3), a = P(8), e = P(9), si = P(10);
  const double rho = g.rho, zeta = g.zeta;
  const double D = 1.0 / (zeta * zeta * c * c + rho * rho);
  const double bf = beta / (1.0 + eps * s.cosv);
  const double rho_dot =
      a * e * P(18) * D * bf * bf * s.sinv * std::sqrt(1.0 - 8.0 * P(27) * s.sinv * s.sinv);
  const double lf = 1.0 / (1.0 - P(16) * s.cosu);
  const double zeta_dot = lf * lf * (si - P(15) * P(16)) * P(17) * D * s.sinu *
                          std::sqrt(1.0 - 8.0 * P(26) * s.cosu * s.cosu);
  const double node_dot = P(7) / ((rho * rho + c * c) * (1.0 - zeta * zeta));
  const double q = rho * rho_dot / (rho * rho + c * c) - zeta * zeta_dot / (1.0 - zeta * zeta);
  const Vector3& r = g.position;
  return {r, {q * r.x - node_dot * r.y, q * r.y + node_dot * r.x, rho * zeta_dot + rho_dot * zeta}};
}

}  // namespace zelmor::orbitlib
