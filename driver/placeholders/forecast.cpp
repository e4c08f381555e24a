// Built only while driver/forecast.cpp does not exist yet.
#include "driver/forecast.h"

namespace zelmor::driver {

char ForecastCulminations(Session&) {
  return 'Q';
}

}  // namespace zelmor::driver
