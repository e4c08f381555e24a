#include "ephem/prognosis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/console.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/satellite_number.h"
#include "common/units.h"
#include "ephem/run_inputs.h"
#include "orbitlib/position.h"
#include "orbitlib/short_periodic.h"

namespace zelmor::ephem {

Prognosis::Prognosis(const TheoryDataFile& data, const std::string& code,
                     const TimeOffsetTable& offsets, TheoryTime from, TheoryTime to)
    : offsets_(offsets), setup_(orbitlib::PrepareIntegration(data, offsets)) {
  const orbitlib::MeanMotion motion = orbitlib::LongPeriodicMotion(setup_, code, offsets);
  chain_ = orbitlib::IntegrateMotion(motion, setup_.start, from, to);
  const std::string sat = SatelliteFileName("SThr", code, ".Sat");
  // Without its short-periodic series the prognosis is that of the mean motion.
  if (FindFile(sat)) short_periodic_ = orbitlib::ReadShortPeriodicTerms(code);
}

ephemlib::Vec3 Prognosis::PositionOf(const orbitlib::MeanState& mean,
                                     const orbitlib::Triple& dangles,
                                     const orbitlib::Triple& dmomenta) const {
  using orbitlib::operator+;
  const TheoryParameters p =
      orbitlib::WithConstants(setup_.current, setup_.linear.Constants(mean.momenta + dmomenta));
  const orbitlib::Vector3 r = orbitlib::ElementsToPosition(p, mean.angles + dangles);
  return {r.x, r.y, r.z};
}

ephemlib::Vec3 Prognosis::MeanPosition(TheoryTime t) const {
  return PositionOf(chain_.At(t), {0, 0, 0}, {0, 0, 0});
}

Prognosis::FullPosition Prognosis::PositionAndDifferences(TheoryTime t) const {
  const orbitlib::MeanState mean = chain_.At(t);
  if (short_periodic_.terms.empty()) return {PositionOf(mean, {0, 0, 0}, {0, 0, 0}), {}};
  const orbitlib::ShortPeriodicDifferences d =
      orbitlib::ComputeShortPeriodicTerms(setup_, short_periodic_, offsets_, mean);
  return {PositionOf(mean, d.angles, d.momenta), d};
}

std::array<double, 6> Prognosis::ElementDifferences(
    const orbitlib::ShortPeriodicDifferences& d) const {
  auto along = [&](DerivativeRow row) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) sum += setup_.derivatives[row][k] * d.momenta[k];
    return sum;
  };
  return {1000.0 * along(derivative::kAxis),
          along(derivative::kEccentricity),
          kDegreesPerRadian * along(derivative::kSinInclination),
          d.angles[0] * kDegreesPerRadian,
          d.angles[1] * kDegreesPerRadian,
          d.angles[2] * kDegreesPerRadian};
}

std::vector<ephemlib::Passage> PrognosisPassages(const Prognosis& prognosis,
                                                 const ephemlib::Station& station,
                                                 const TimeOffsetTable& offsets,
                                                 const EarthRotationTable& earth_rotation,
                                                 UniversalTime start, UniversalTime end, double n) {
  if (n < ephemlib::kSliceMeanMotion) {
    console::Line("");
    return ephemlib::SliceInterval(start, end, n);
  }
  const ephemlib::Refraction refraction = ephemlib::Refraction::Approximate();
  std::vector<ephemlib::Passage> passages = ephemlib::FindPassages(
      [&](UniversalTime t) {
        const ephemlib::TopocentricView v =
            ephemlib::Topocentric(SiderealAt(t, earth_rotation),
                                  prognosis.MeanPosition(offsets.ToTheory(t)), station, refraction);
        return ephemlib::Sight{v.altitude, v.range};
      },
      start, end, n);
  for (std::size_t i = 0; i < passages.size(); ++i) {
    console::Overprint(std::string(5, ' ') + "passage number" +
                       FormatInt(static_cast<long>(i + 1), 5) + "  with a long" +
                       FormatFixed((passages[i].set.mjd - passages[i].rise.mjd) * 1440.0, 12, 2) +
                       "  minute");
  }
  return passages;
}

namespace {

// The series of a block converge to a centimetre, well below the theory's own error.
constexpr double kFitTolerance = 1e-5;  // km
// What a block's series may leave out of the positions it approximates, and the shortest block
// into which a span is cut to reach that.
constexpr double kLeftOut = 1e-4;        // km
constexpr double kShortestBlock = 1e-4;  // days

// The blocks of the span [a, b]: one, when its series of at most degree 16 reproduces the theory
// there, else those of its two halves. Near the perigee of an elongated orbit a slice of a slow
// satellite is cut down to minutes.
void AppendBlocks(TheoryTime a, TheoryTime b, const std::function<ephemlib::Vec3(TheoryTime)>& mean,
                  const std::function<ephemlib::Vec3(TheoryTime)>& position,
                  std::vector<ephemlib::ChebyshevBlock>& blocks) {
  const bool shortest = b.mjd - a.mjd < 2.0 * kShortestBlock;
  // The degree is found on the mean motion, whose positions cost a fraction of the full ones;
  // the short-periodic terms are kept within it by a tenfold stricter tolerance, and the full
  // series is then tested on what it leaves out.
  const int degree = ephemlib::ConvergedDegree(a, b, mean, kFitTolerance / 10);
  ephemlib::FittedBlock fit = ephemlib::FitChebyshevBlockWithTail(a, b, position, degree);
  if (fit.tail <= kLeftOut || shortest) {
    blocks.push_back(std::move(fit.block));
    return;
  }
  const TheoryTime middle{0.5 * (a.mjd + b.mjd)};
  AppendBlocks(a, middle, mean, position, blocks);
  AppendBlocks(middle, b, mean, position, blocks);
}

}  // namespace

std::string NodeLine(long node, TheoryTime t, const std::array<double, 6>& e) {
  // The count takes four columns, and more once it has more digits.
  const int width = std::max(4, static_cast<int>(std::to_string(node).size()));
  return " " + FormatInt(node, width) + FormatFixed(t.mjd, 12, 4) + FormatFixed(e[0], 10, 2) +
         FormatFixed(e[1], 10, 7) + FormatFixed(e[2], 10, 6) + FormatFixed(e[3], 10, 5) +
         FormatFixed(e[4], 10, 5) + FormatFixed(e[5], 10, 6);
}

ephemlib::ApproximationFile Approximate(const Prognosis& prognosis,
                                        const std::vector<ephemlib::Passage>& passages,
                                        const TimeOffsetTable& offsets, double n,
                                        const ephemlib::ApproximationHeader& header) {
  const double longest = n < ephemlib::kSliceMeanMotion ? std::numeric_limits<double>::infinity()
                                                        : ephemlib::LongestBlock(n);
  ephemlib::ApproximationFile file;
  file.header = header;
  console::Line(std::string(" ") + "   N" + "         MJD" + std::string(8, ' ') + "da" +
                std::string(8, ' ') + "de" + std::string(8, ' ') + "di" + std::string(8, ' ') +
                "dl" + std::string(8, ' ') + "dg" + std::string(8, ' ') + "dh");
  console::Line("");
  long node = 0;
  // Every 49th node shows its short-periodic differences.
  auto position = [&](TheoryTime t) {
    const Prognosis::FullPosition full = prognosis.PositionAndDifferences(t);
    if (node++ % 49 == 0)
      console::Overprint(NodeLine(node, t, prognosis.ElementDifferences(full.differences)));
    return full.position;
  };
  const std::function<ephemlib::Vec3(TheoryTime)> mean = [&](TheoryTime t) {
    return prognosis.MeanPosition(t);
  };
  for (auto [a, b] : ephemlib::BlockLimits(passages, offsets, longest))
    AppendBlocks(a, b, mean, position, file.blocks);
  return file;
}

}  // namespace zelmor::ephem
