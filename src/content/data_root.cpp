/*
 * Resolves the content folder and builds paths inside it. A folder set by option and one found by
 * searching share a single function-local optional, so the search runs only while that is empty.
 */
#include "content/data_root.hpp"

#include <filesystem>
#include <optional>
#include <system_error>

namespace vr::content {
namespace {

namespace fs = std::filesystem;

std::optional<std::string>& chosen() {
    static std::optional<std::string> root;
    return root;
}

bool holdsContent(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "levels", ec);
}

std::string search() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& dir : {exe.parent_path() / "data", exe.parent_path().parent_path() / "data"})
            if (holdsContent(dir)) return dir.string();
    }
    // The last resort is returned without the check for levels.
    return (fs::path(VELOROAD_SOURCE_DIR) / "data").string();
}

}  // namespace

void setDataRoot(std::string dir) {
    if (dir.empty()) chosen().reset();
    else chosen() = std::move(dir);
}

// The reference points into the shared optional, so a later setDataRoot changes what it refers to.
const std::string& dataRoot() {
    if (!chosen()) chosen() = search();
    return *chosen();
}

std::string dataPath(std::string_view relative) { return (fs::path(dataRoot()) / relative).string(); }

}  // namespace vr::content
