#pragma once
// The pager of result files and the review of the pointing tables and ephemerides.

#include <string>

namespace zelmor::driver {

struct Session;

/// How the operator left a file shown in the viewer.
enum class ViewerExit { kNext, kErase, kQuit };

/// Shows the text file `name` a page at a time; 'E' or F8 erases it (with the .AHU table of a
/// pointing table). A missing file is reported on the screen and counts as kQuit.
ViewerExit ViewTextFile(Session& session, const std::string& name);

/// Offers every pointing table (*.afu), then every ephemeris (*.eph) of the working directory.
void ReviewEphemerisFiles(Session& session);

}  // namespace zelmor::driver
