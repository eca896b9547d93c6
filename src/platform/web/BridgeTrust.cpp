#include "platform/web/BridgeTrust.h"

#include <glib.h>

#include <filesystem>
#include <mutex>

#include "platform/core/OwnPages.h"
#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

std::mutex g_mutex;
std::vector<std::string> g_hosts;

}  // namespace

void SetBridgeTrustedHosts(const std::vector<std::string>& hosts) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_hosts.clear();
    for (const std::string& h : hosts) {
        if (!h.empty()) g_hosts.push_back(AsciiLower(h));
    }
}

std::vector<std::string> GetBridgeTrustedHosts() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_hosts;
}

bool IsBridgeTrustedUri(const std::string& uri) {
    GError* error = nullptr;
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, &error);
    if (!parsed) {
        g_clear_error(&error);
        return false;
    }
    const std::string scheme = AsciiLower(g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "");
    const char* hostC = g_uri_get_host(parsed);
    const std::string host = AsciiLower(hostC ? hostC : "");
    const int port = g_uri_get_port(parsed);
    const bool hasUser = g_uri_get_userinfo(parsed) != nullptr;
    g_uri_unref(parsed);

    if (scheme == "file") {
        if (!host.empty() && host != "localhost") return false;
        // The page's file: the address without its query and fragment.
        const std::string bare = uri.substr(0, uri.find_first_of("?#"));
        gchar* path = g_filename_from_uri(bare.c_str(), nullptr, nullptr);
        if (!path) return false;
        std::error_code ec;
        std::filesystem::path file =
            std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
        g_free(path);
        if (ec) return false;
        return IsOwnPage(file.string());
    }
    if (scheme != "https" || host.empty() || hasUser) return false;
    const std::string withPort = port > 0 && port != 443 ? host + ":" + std::to_string(port) : host;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const std::string& h : g_hosts) {
        if (h == withPort) return true;
        if (h == host + ":443" && withPort == host) return true;
    }
    return false;
}

}  // namespace Korvane::platform
