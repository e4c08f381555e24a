#pragma once
// The prognosis: the theory integrated over the request's interval, the passages over the
// station found in its mean motion, and each passage's position with the short-periodic terms
// fitted by a Chebyshev series into the approximation file.
#include <array>
#include <string>
#include <vector>

#include "common/earth_rotation.h"
#include "common/ephemeris_request.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/astronomy.h"
#include "ephemlib/passage_search.h"
#include "orbitlib/integration.h"
#include "orbitlib/motion_file.h"
#include "orbitlib/short_periodic.h"

namespace zelmor::ephem {

/// The satellite's theory as the prognosis evaluates it.
class Prognosis {
 public:
  /// Integrates the mean motion of the satellite `code` over [from, to] (theory time, whole days
  /// around the request) and reads its short-periodic series (none when the file is missing).
  Prognosis(const TheoryDataFile& data, const std::string& code, const TimeOffsetTable& offsets,
            TheoryTime from, TheoryTime to);
  /// Geocentric equatorial position (km) of the mean motion alone.
  ephemlib::Vec3 MeanPosition(TheoryTime t) const;
  /// The same with the short-periodic differences added: the satellite's position.
  ephemlib::Vec3 Position(TheoryTime t) const { return PositionAndDifferences(t).position; }
  struct FullPosition {
    ephemlib::Vec3 position;
    orbitlib::ShortPeriodicDifferences differences;
  };
  FullPosition PositionAndDifferences(TheoryTime t) const;
  /// The changes of the semi-major axis (m), eccentricity and inclination (degrees) that the
  /// momentum differences make, and the angle differences in degrees, for the progress line.
  std::array<double, 6> ElementDifferences(const orbitlib::ShortPeriodicDifferences& d) const;
  const orbitlib::MotionChain& chain() const { return chain_; }

 private:
  ephemlib::Vec3 PositionOf(const orbitlib::MeanState& mean, const orbitlib::Triple& dangles,
                            const orbitlib::Triple& dmomenta) const;
  TimeOffsetTable offsets_;
  orbitlib::IntegrationSetup setup_;
  orbitlib::MotionChain chain_;
  orbitlib::TermTable short_periodic_;
};

/// The passages of the request for the satellite of mean motion `n` (revolutions a day): found in
/// the mean motion seen with the simple refraction, or fixed slices for a slow satellite. The
/// station turns with the Earth's orientation of `earth_rotation`.
std::vector<ephemlib::Passage> PrognosisPassages(const Prognosis& prognosis,
                                                 const ephemlib::Station& station,
                                                 const TimeOffsetTable& offsets,
                                                 const EarthRotationTable& earth_rotation,
                                                 UniversalTime start, UniversalTime end, double n);

/// The progress line of the fit: the count of positions computed so far, the time of the last
/// one and its element differences (`Prognosis::ElementDifferences`).
std::string NodeLine(long node, TheoryTime t, const std::array<double, 6>& e);

/// The approximation file of the passages.
ephemlib::ApproximationFile Approximate(const Prognosis& prognosis,
                                        const std::vector<ephemlib::Passage>& passages,
                                        const TimeOffsetTable& offsets, double n,
                                        const ephemlib::ApproximationHeader& header);

}  // namespace zelmor::ephem
