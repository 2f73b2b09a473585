#pragma once
// Where the game's own read-only content (course data, road kinds) lives.
//
// In order: the folder given with --data-root; otherwise a "data" folder next
// to the executable or one level above it (an installed or a build-tree
// game); otherwise the source tree's data folder this build was made from.
// A folder counts only when it holds "levels/".
#include <string>
#include <string_view>

namespace vr::content {

// Fixes the content folder (the --data-root option); empty goes back to the search.
void setDataRoot(std::string dir);
// The content folder in use (searched once, then kept).
const std::string& dataRoot();
// A file inside it, e.g. dataPath("levels/level01.json").
std::string dataPath(std::string_view relative);

}  // namespace vr::content
