#pragma once
// The walk of the topocentric tables over the approximation file: rows on a fixed grid of
// universal time, each evaluated in the block that holds its theory time.
#include <functional>

#include "common/time.h"
#include "ephemlib/approximation_file.h"

namespace zelmor::ephemlib {

/// One step of the walk.
struct WalkRow {
  UniversalTime time;      ///< the row time
  TheoryTime theory_time;  ///< the row time plus the time offset
  const ChebyshevBlock* block;
};

/// Walks the grid of 0 h of the start day + k x step (k = 0, 1, ...) up to `end` included. A time
/// whose theory time lies in a block is handed to `row`; a time between blocks gives nothing.
/// `block_change` is called whenever the grid passes the end of a block and a later block
/// follows; the walk ends when it passes the end of the last one.
void WalkBlocks(const ApproximationFile& file, const TimeOffsetTable& offsets, UniversalTime start,
                UniversalTime end, int step_seconds, const std::function<void(const WalkRow&)>& row,
                const std::function<void()>& block_change);

/// The separator lines of a table that the walk writes: one blank line at the first block change
/// after the rows of a block (and at the first block change of all), and whether a block change
/// came since the last row.
class BlockSeparators {
 public:
  /// True when a separator line is due now.
  bool BlockChange() {
    if (after_change_) return false;
    after_change_ = true;
    return true;
  }
  void RowWritten() { after_change_ = false; }
  bool AfterBlockChange() const { return after_change_; }

 private:
  bool after_change_ = false;
};

}  // namespace zelmor::ephemlib
