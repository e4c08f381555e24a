#include "theory/theory_data.h"

#include <cmath>

#include "common/earth_model.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/time.h"
#include "common/units.h"
#include "orbitlib/intermediate_orbit.h"
#include "theory/derivative_table.h"

namespace zelmor::theory {
namespace {

// The Earth model of the theory, P(1)..P(4): km^3/s^2, km, km and a pure number.
struct EarthModel {
  double mu = kEarthMu;
  double radius = kEarthRadius;
  double c = kEarthCentresDistance;
  double sigma = kEarthCentresShift;
};

// How close an old theory's elements must lie to serve a new start, in single precision: the
// mean motion (revolutions a day) and the eccentricity.
constexpr double kServingMeanMotion = Single(0.001f), kServingEccentricity = Single(0.02f);
static_assert(Bits(kServingMeanMotion) == 0x3f50624de0000000);
static_assert(Bits(kServingEccentricity) == 0x3f947ae140000000);
// Below this mean motion (revolutions a day) a full theory drops the drift of its set.
constexpr double kSlowMeanMotion = Single(5.1f);
static_assert(Bits(kSlowMeanMotion) == 0x4014666660000000);

EarthModel ReadEarthModel() {
  EarthModel model;
  auto file = ReadTextFileIfExists("CONST.PGM");
  if (!file) return model;
  TextReader in(*file);
  in.SkipLine();
  FieldReader f = in.NextFields();
  model.mu = f.Real(19, 11) * 1e-9;
  model.radius = f.Real(19, 11) * 0.001;
  model.c = f.Real(19, 11) * 0.001;
  model.sigma = f.Real(19, 11);
  return model;
}

struct Reflection {
  double coefficient = 1.0;
  std::optional<int> flag;
};

Reflection ReadReflection() {
  Reflection r;
  auto file = ReadTextFileIfExists("CRefl.Tmp");
  if (!file) return r;
  TextReader in(*file);
  const double r1 = in.Real(), r2 = in.Real(), r3 = in.Real();
  r.coefficient = r2 / r1 * r3 * 1000.0;
  if (!std::isfinite(r.coefficient)) in.Fail("the reflection values give no finite coefficient");
  try {
    if (auto flag = in.TryInt()) r.flag = static_cast<int>(*flag);
  } catch (const InputError&) {
  }
  return r;
}

// The elements with the values at which the intermediate orbit degenerates moved to the nearest
// ones it serves, and a line for each on the print file.
MeanElements WithoutDegenerateValues(MeanElements e, TextWriter& print) {
  const orbitlib::ShapeElements shape = orbitlib::LimitedShape(e.eccentricity, e.inclination);
  double inclination = shape.inclination_degrees;
  // At the pole the radicand of the third constant of motion vanishes to rounding; a ten
  // thousandth of a degree (a centimetre at the satellite) keeps it.
  if (std::fabs(inclination - 90.0) < 1e-4) inclination = inclination > 90.0 ? 90.0001 : 89.9999;
  if (inclination != e.inclination) {
    print.Line(" inclination" + FormatFixed(e.inclination, 14, 7) + " is taken as" +
               FormatFixed(inclination, 14, 7));
    e.inclination = inclination;
  }
  if (shape.eccentricity != e.eccentricity) {
    print.Line(" eccentricity" + FormatScientific(e.eccentricity, 12, 3) + " is taken as" +
               FormatScientific(shape.eccentricity, 12, 3));
    e.eccentricity = shape.eccentricity;
  }
  return e;
}

// Elements that admit no orbit: an eccentricity not below 1, a mean motion not positive, a
// perigee inside the Earth.
TheoryOutcome ImpossibleOrbit(const MeanElements& e, const EarthModel& model, double& perigee) {
  if (!(e.eccentricity < 1.0)) return TheoryOutcome::kEccentricityNotBelowOne;
  if (!(e.mean_motion > 0.0)) return TheoryOutcome::kMeanMotionNotPositive;
  const double n = kTwoPi * e.mean_motion / kSecondsPerDay;
  const double axis = std::cbrt(model.mu / (n * n));
  perigee = axis * (1.0 - e.eccentricity);
  if (axis * (1.0 - e.eccentricity) < model.radius) return TheoryOutcome::kPerigeeInsideTheEarth;
  return TheoryOutcome::kBuilt;
}

bool AllFinite(const TheoryDataFile& data) {
  for (double v : data.parameters) {
    if (!std::isfinite(v)) return false;
  }
  for (const auto& row : data.derivatives) {
    for (double v : row) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

// The old theory of an initial-vector start serves when it is close to the new elements.
bool OldTheoryServes(const MeanElements& e, const TheoryDataFile& old) {
  const double old_inclination = old.Inclination() * 360.0 / kTwoPi;
  return std::fabs(e.epoch_mjd - old.elements.epoch_mjd) <= 35.0 &&
         std::fabs(e.mean_motion - old.elements.mean_motion) <= kServingMeanMotion &&
         std::fabs(e.eccentricity - old.parameters[parameter::kEccentricity]) <=
             kServingEccentricity &&
         std::fabs(e.inclination - old_inclination) <= 2.0;
}

void PrintElementBlock(TextWriter& print, const TheoryInput& in) {
  const TheoryParameters& p = in.data.parameters;
  const MeanElements& e = in.elements;
  const double to_deg_day = kSecondsPerDay * 360.0 / kTwoPi;
  print.Line("     You deal with the Satellite  " + in.data.name);
  print.Line("      Middle Elements of Orbit :");
  print.Line("         Epoch          " + FormatFixed(e.epoch_mjd, 14, 7));
  print.Line("     Argument of Perigei" + FormatFixed(e.perigee, 14, 7) +
             FormatFixed(p[parameter::kPerigeeRate] * to_deg_day, 14, 7));
  print.Line("     the Ascending Node " + FormatFixed(e.node, 14, 7) +
             FormatFixed(p[parameter::kNodeRate] * to_deg_day, 14, 7));
  print.Line("     Inclination        " +
             FormatFixed(in.data.Inclination() * 360.0 / kTwoPi, 14, 7));
  print.Line("     Eccentricity       " + FormatFixed(p[parameter::kEccentricity], 16, 9));
  print.Line("     Mean Anomaly       " + FormatFixed(e.mean_anomaly, 16, 9));
  print.Line("     Mean Motion        " +
             FormatFixed(p[parameter::kMeanAnomalyRate] * kSecondsPerDay / kTwoPi, 16, 9) + "  " +
             FormatScientific(e.drift, 10, 2));
}

}  // namespace

TheoryInput PrepareTheoryData(TextWriter& print) {
  TheoryInput in;
  const EarthModel model = ReadEarthModel();
  const MeanElementFile mean = ReadMeanElementFile();
  in.elements = mean.elements;
  in.flag = mean.flag;
  MeanElements& e = in.elements;
  // A full theory of a slow satellite has no use for the drift of its set.
  if (in.flag == 0 && e.mean_motion < kSlowMeanMotion) e.drift = 0.0;
  in.number = ReadSatelliteNumber(1);
  const Reflection reflection = ReadReflection();
  if (reflection.flag) in.flag = *reflection.flag;

  in.outcome = ImpossibleOrbit(e, model, in.perigee);
  if (in.outcome != TheoryOutcome::kBuilt) return in;
  e = WithoutDegenerateValues(e, print);

  TheoryDataFile& data = in.data;
  data.name = e.name;
  data.magnitude = e.magnitude;
  data.designator = e.designator;
  data.reflectance = reflection.coefficient;
  TheoryParameters p{};
  p[parameter::kMu] = model.mu;
  p[parameter::kEarthRadius] = model.radius;
  p[parameter::kDistance] = model.c;
  p[parameter::kAsymmetry] = model.sigma;

  if (in.number.kind == static_cast<int>(ObservationKind::kInitialVectors)) {
    if (auto old = ReadTheoryDataFile(in.number.code)) {
      data.magnitude = old->magnitude;
      if (OldTheoryServes(e, *old)) {
        data.parameters = old->parameters;
        data.derivatives = old->derivatives;
        data.elements = old->elements;
        data.reflectance = old->reflectance;
        in.reused = true;
        in.outcome = TheoryOutcome::kReused;
        return in;
      }
      p = old->parameters;
    }
  }

  p = orbitlib::ParametersForElements(p, e.mean_motion, e.eccentricity, e.inclination);
  data.parameters = p;
  data.derivatives = BuildDerivativeTable(p);
  if (!AllFinite(data)) {
    in.outcome = TheoryOutcome::kNoIntermediateOrbit;
    return in;
  }
  data.elements.epoch_mjd = e.epoch_mjd;
  data.elements.mean_motion = p[parameter::kMeanAnomalyRate] * kSecondsPerDay / kTwoPi;
  data.elements.perigee = e.perigee * kTwoPi / 360.0;
  data.elements.node = e.node * kTwoPi / 360.0;
  data.elements.mean_anomaly = e.mean_anomaly * kTwoPi;
  data.elements.drift = e.drift * kTwoPi;
  PrintElementBlock(print, in);
  return in;
}

std::string RefusalText(const TheoryInput& in) {
  const MeanElements& e = in.elements;
  switch (in.outcome) {
    case TheoryOutcome::kEccentricityNotBelowOne:
      return " no Theory: the eccentricity " + FormatFixed(e.eccentricity, 12, 8) +
             " is not below 1";
    case TheoryOutcome::kMeanMotionNotPositive:
      return " no Theory: the mean motion " + FormatFixed(e.mean_motion, 14, 8) +
             " rev/day is not positive";
    case TheoryOutcome::kPerigeeInsideTheEarth:
      return " no Theory: the perigee " + FormatFixed(in.perigee, 10, 1) +
             " km lies inside the Earth";
    case TheoryOutcome::kNoIntermediateOrbit:
      return " no Theory: the elements give no intermediate orbit";
    case TheoryOutcome::kBuilt:
    case TheoryOutcome::kReused:
      break;
  }
  return "";
}

}  // namespace zelmor::theory
