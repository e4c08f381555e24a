// Built only while driver/improvement.cpp does not exist yet.
#include "driver/improvement.h"

namespace zelmor::driver {

char NewObservations(Session&, ImprovementState&) {
  return 'N';
}
int ImproveOrbit(Session&, ImprovementState&) {
  return 0;
}

}  // namespace zelmor::driver
