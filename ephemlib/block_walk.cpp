#include "ephemlib/block_walk.h"

#include <cmath>

namespace zelmor::ephemlib {

void WalkBlocks(const ApproximationFile& file, const TimeOffsetTable& offsets, UniversalTime start,
                UniversalTime end, int step_seconds, const std::function<void(const WalkRow&)>& row,
                const std::function<void()>& block_change) {
  const std::vector<ChebyshevBlock>& blocks = file.blocks;
  if (blocks.empty() || step_seconds <= 0) return;
  const double day0 = std::floor(start.mjd + 1e-6);
  std::size_t i = 0;
  // Each time is formed from the grid index, so that no rounding piles up over the days.
  for (long k = 0;; ++k) {
    const UniversalTime t{day0 + static_cast<double>(k * step_seconds) / kSecondsPerDay};
    if (t.mjd > end.mjd) return;
    const TheoryTime tt = offsets.ToTheory(t);
    while (tt > blocks[i].end()) {
      if (i + 1 == blocks.size()) return;
      ++i;
      block_change();
    }
    if (tt < blocks[i].start()) continue;
    row(WalkRow{t, tt, &blocks[i]});
  }
}

}  // namespace zelmor::ephemlib
