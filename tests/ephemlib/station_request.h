#pragma once
// The station of the sample requests in the tests of the ephemerides: its number, name, place
// and height, with the rest of the request left to each test.

#include "common/ephemeris_request.h"

namespace zelmor::testing {

inline EphemerisRequest StationRequest() {
  EphemerisRequest r;
  r.station_number = 1868;
  r.station_name = "KOMSOMOLSK";
  r.x = -2686062.125;
  r.y = 3426447.75;
  r.z = 4617622.5;
  r.latitude = SexagesimalAngle{'-', 33, 15, 30.0};
  r.longitude = SexagesimalAngle{'+', 8, 55, 1.234};
  r.height = 262.5;
  return r;
}

}  // namespace zelmor::testing
