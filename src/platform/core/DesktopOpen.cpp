#include "platform/core/DesktopOpen.h"

#include <gio/gio.h>

#include <string_view>

#include "platform/core/Text.h"

namespace Korvane::platform {

bool OpenWithDesktop(const std::string& uri) {
    if (uri.empty() || uri.find('\0') != std::string::npos) return false;
    // No launch context: it would tie the start to the window system, and
    // the handler needs nothing of ours.
    GError* error = nullptr;
    const gboolean started = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    g_clear_error(&error);
    return started != FALSE;
}

bool IsBrowserAddress(const std::wstring& url) {
    auto startsWith = [&](std::wstring_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (FoldCase(url[i]) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith(L"http://") || startsWith(L"https://") || startsWith(L"file:");
}

bool OpenUrl(const std::wstring& url) {
    return IsBrowserAddress(url) && OpenWithDesktop(WideToUtf8(url));
}

}  // namespace Korvane::platform
