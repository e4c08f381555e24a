#pragma once
// The residual plot and the passage plot of the orbit improvement, and the rejection of the worst
// angular observation. The arithmetic (which residuals are shown, which one is marked, how the
// residual rows belong to observations, how the passes are grouped) is apart from the drawing.

#include <optional>
#include <string>
#include <vector>

#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "driver/kit/plot_screen.h"
#include "platform/graphics.h"

namespace zelmor::driver {

struct ImprovementState;

/// One series of residuals (right ascension or range; declination).
struct ResidualSeries {
  int shown = 0;  ///< residuals below the limit
  double smallest = 1000.0, largest = -1000.0;
  double largest_magnitude = 0.0;
  std::size_t largest_row = 0;  ///< Derv.tmp row (from 0) of the largest shown residual
};

struct ResidualStatistics {
  ResidualSeries alpha, delta;
  double amplitude = 0.0;  ///< the largest |value| shown
  int x_extent = 0;        ///< the residuals shown of the alpha series
  /// The row to mark: of the series with the larger |residual|, the declination on a tie.
  std::size_t MarkedRow() const {
    return alpha.largest_magnitude > delta.largest_magnitude ? alpha.largest_row
                                                             : delta.largest_row;
  }
};

/// The statistics of the rows of Derv.tmp: for angles the rows alternate right ascension and
/// declination, for ranges every row is a range. A residual is shown when |r| < `limit`.
ResidualStatistics ComputeResidualStatistics(const std::vector<DerivativeRecord>& rows, bool angles,
                                             double limit);

/// The observation-file index (from 0) of each observation that the improvement pass used, in
/// order: the records that are not marked as rejected.
std::vector<std::size_t> RecordsInUse(const std::vector<ObservationRecord>& records);

/// The observation-file index of the observation of Derv.tmp row `row` (from 0), for the records
/// in use of `in_use`; nothing when the row lies beyond them.
std::optional<std::size_t> RecordOfRow(const std::vector<std::size_t>& in_use, std::size_t row,
                                       bool angles);

/// Marks the record as rejected (its station number made negative).
void MarkRejected(ObservationRecord& record);

/// The records that are not marked as rejected, in order.
std::vector<ObservationRecord> WithoutRejected(const std::vector<ObservationRecord>& records);

/// One passage of the passage plot: its observations' times and residuals, residuals above the
/// limit set to 0.
struct PassageGroup {
  std::vector<double> times;
  std::vector<double> alpha, delta;
  double smallest = 1000000.0, largest = -1000000.0;
};

/// The passages: a new group after a gap of at least `gap` days or after 143 observations.
std::vector<PassageGroup> SplitPassages(const std::vector<DerivativeRecord>& rows, bool angles,
                                        double limit, double gap);

/// Draws the residual plot with the largest residual marked (angles only); returns the prompt
/// buttons.
PlotButtons DrawResidualPlot(platform::Canvas& canvas, const std::vector<DerivativeRecord>& rows,
                             bool angles, double limit);
/// Draws one passage group (number from 1).
PlotButtons DrawPassageGroup(platform::Canvas& canvas, const PassageGroup& group, int number,
                             bool angles);

/// The residual plot of the last pass; 'Y' rejects the marked angular observation. Returns the
/// number of observations rejected.
int PlotResiduals(Session& session, ImprovementState& state);
/// The passage plot of the last pass, 'P' for the next passage.
void PlotPassages(Session& session, ImprovementState& state, double mean_motion);
/// Drops the rejected records from the observation file, in one replacement of the file.
void DropRejectedObservations(const std::string& observation_file);

}  // namespace zelmor::driver
