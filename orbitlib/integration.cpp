/*
 * Turns a theory data file into the starting point of the integration, and that into a mean
 * motion. PrepareIntegration linearises the theory about the built parameters and sets the start
 * at the elements in force. LongPeriodicMotion joins the long-periodic terms to that linear
 * theory, so it needs a setup that PrepareIntegration has filled.
 */
#include "orbitlib/integration.h"

#include "orbitlib/eccentricity_series.h"

namespace zelmor::orbitlib {

IntegrationSetup PrepareIntegration(const TheoryDataFile& data, const TimeOffsetTable& offsets) {
  IntegrationSetup s;
  s.base = data.parameters;
  s.current = data.improved ? data.improved->parameters : data.parameters;
  s.derivatives = data.derivatives;
  const TheoryElements& el = data.CurrentElements();
  s.epoch = {el.epoch_mjd};
  s.drift = el.drift;
  s.reflectance_built = data.reflectance;
  s.reflectance_in_use = data.CurrentReflectance();

  const Triple reference = BuildEccentricitySeries(s.base, ConstantsOf(s.base)).momenta;
  s.linear.reference = ElementRates(s.drift, s.base, reference);
  s.linear.angle_rates = AngleRateMatrix(s.base, s.derivatives);
  s.linear.alpha = AlphaMatrix(s.base, s.derivatives);

  s.start.time = offsets.ToTheory(s.epoch);
  // Only the constants of motion come from the elements in force; the Earth model stays that of
  // the built theory, as for the reference momenta.
  s.start.momenta = BuildEccentricitySeries(s.base, ConstantsOf(s.current)).momenta;
  s.start.angles = {el.mean_anomaly, el.perigee + kPi / 2.0, el.node - kPi / 2.0};
  return s;
}

MeanMotion LongPeriodicMotion(const IntegrationSetup& setup, std::string_view code,
                              const TimeOffsetTable& offsets) {
  return MeanMotion(setup.linear, ReadTheoryTerms(code, setup.PressureScale()), offsets);
}

}  // namespace zelmor::orbitlib
