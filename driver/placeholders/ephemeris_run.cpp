// Built only while driver/ephemeris_run.cpp does not exist yet.
#include "driver/ephemeris_run.h"

namespace zelmor::driver {

char RunEphemeris(Session&) {
  return 'Q';
}

}  // namespace zelmor::driver
