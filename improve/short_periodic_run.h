#pragma once
// The short-periodic differences of every observation: the mean motion is integrated over the
// observations' span and, at each observation time, the differences between the osculating-type
// and the mean canonical variables are stored into the observation record.

namespace zelmor::improve {

/// Runs in the working directory: sets bytes 56-103 of every record of the observation file.
void RunShortPeriodicDifferences();

}  // namespace zelmor::improve
