#pragma once
// The walk of the topocentric tables over the approximation file: rows on a fixed grid of
// universal time, each evaluated in the block that holds its theory time.
#include <functional>

#include "common/time.h"
#include "ephemlib/approximation_file.h"

namespace zelmor::ephem {

/// One step of the walk.
struct WalkRow {
  UniversalTime time;      ///< the row time
  TheoryTime theory_time;  ///< the row time plus the time offset
  const ChebyshevBlock* block;
  /// A block change came after the last written row (or before the first one).
  bool after_block_change;
};

/// Walks the grid of 0 h of the start day + k x step (k = 0, 1, ...) up to `end` included. A row
/// whose theory time lies in a block is handed to `row`, which returns whether it wrote a line.
/// When the grid first passes the end of a block after a written line (or before any block was
/// passed), `separator` is called once; a time between blocks gives nothing. The walk ends after
/// the last block.
void WalkBlocks(const ApproximationFile& file, const TimeOffsetTable& offsets, UniversalTime start,
                UniversalTime end, int step_seconds, const std::function<bool(const WalkRow&)>& row,
                const std::function<void()>& separator);

}  // namespace zelmor::ephem
