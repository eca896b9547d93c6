// Which pages may reach the program through window.external: our own pages
// (the files the program put in place or names: platform/core/OwnPages.h)
// and the configured service and account hosts over HTTPS. Everything else
// is refused, any other file of the data folder included.
#pragma once

#include <string>
#include <vector>

namespace Korvane::platform {

// Hosts ("host" or "host:port", compared without case) whose HTTPS pages are
// trusted. The program sets the service and account hosts at start-up;
// replaces the earlier list. Safe from any thread.
void SetBridgeTrustedHosts(const std::vector<std::string>& hosts);
std::vector<std::string> GetBridgeTrustedHosts();

// Whether a page at `uri` (UTF-8) may use the bridge. File pages count only
// when their path, with "." and ".." resolved and links followed, is one of
// the program's own pages.
bool IsBridgeTrustedUri(const std::string& uri);

}  // namespace Korvane::platform
