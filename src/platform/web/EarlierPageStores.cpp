#include "platform/web/EarlierPageStores.h"

#include <filesystem>
#include <system_error>

namespace Korvane::platform {

namespace {

// The names the engine gave its stores under the folder it was given.
constexpr const char* kStores[] = {
    "cache",        "databases", "deviceidhashsalts", "itp",
    "localstorage", "mediakeys", "serviceworkers",    "storage",
};

}  // namespace

void RemoveEarlierPageStores(const std::string& dataFolder) {
    if (dataFolder.empty()) return;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::path(dataFolder) / "webkit";
    if (!fs::is_directory(fs::symlink_status(folder, error))) return;
    for (const char* name : kStores) {
        const fs::path store = folder / name;
        const fs::file_status status = fs::symlink_status(store, error);
        if (fs::is_symlink(status) || !fs::exists(status)) continue;
        // remove_all takes links inside the store away as links, never
        // what they point at.
        fs::remove_all(store, error);
    }
}

}  // namespace Korvane::platform
