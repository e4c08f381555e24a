/*
 * Answers 'Q' after one key or click, whatever the operator pressed or clicked.
 */
#include "driver/element_entry.h"

#include "driver/screen_kit.h"
#include "driver/session.h"

namespace zelmor::driver {

char ChooseSatelliteFormat(Session& session) {
  session.ui.WaitKeyOrClick();
  return 'Q';
}

void RebuildTheory(Session&) {}

}  // namespace zelmor::driver
