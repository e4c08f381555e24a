#pragma once
// The pager of result files and the review of the pointing tables and ephemerides.

#include <string>
#include <vector>

namespace zelmor::driver {

struct Session;

/// How the operator left a file shown in the viewer.
enum class ViewerExit { kNext, kErase, kQuit };

/// Shows the text file `name` a page at a time; 'E' or F8 erases it (with the .AHU table of a
/// pointing table). A missing file is reported on the screen and counts as kQuit.
ViewerExit ViewTextFile(Session& session, const std::string& name);

/// Offers every pointing table (*.afu), then every ephemeris (*.eph) of the working directory.
void ReviewEphemerisFiles(Session& session);

// The pager's arithmetic: a page is 21 lines of at most 78 characters.

inline constexpr long kViewerPage = 21;
inline constexpr std::size_t kViewerWidth = 78;

enum class ViewerMove { kNone, kUp, kDown, kPageUp, kPageDown, kHome, kEnd };

/// The first line (from 1) shown after `move` in a file of `count` lines: never below 1, and
/// never so far down that the last page is not full (a file shorter than a page always shows
/// from its top).
long PageViewer(long first, long count, ViewerMove move);

/// The lines of the page that begins at line `first` (from 1), each cut to 78 characters.
std::vector<std::string> ViewerPage(const std::vector<std::string>& lines, long first);

/// Deletes the file and, for a pointing table (.AFU), its .AHU table.
void EraseViewedFile(const std::string& name);

}  // namespace zelmor::driver
