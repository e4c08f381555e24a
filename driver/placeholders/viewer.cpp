// Built only while driver/viewer.cpp does not exist yet.
#include "driver/viewer.h"

namespace zelmor::driver {

ViewerExit ViewTextFile(Session&, const std::string&) {
  return ViewerExit::kQuit;
}
void ReviewEphemerisFiles(Session&) {}

}  // namespace zelmor::driver
