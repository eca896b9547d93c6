#include "platform/core/OwnPages.h"

#include <filesystem>
#include <mutex>
#include <set>

#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

std::mutex g_mutex;
std::set<std::string> g_pages;

}  // namespace

void AddOwnPage(const std::wstring& path) {
    if (path.empty()) return;
    std::error_code ec;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::path(WideToUtf8(path)), ec);
    if (ec || resolved.empty()) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pages.insert(resolved.string());
}

bool IsOwnPage(const std::string& resolvedPath) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_pages.count(resolvedPath) != 0;
}

}  // namespace Korvane::platform
