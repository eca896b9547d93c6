#include "sites/SiteDefaults.h"

#include <cstdlib>

#include "base/DeploySettings.h"
#include "base/Strings.h"
#include "base/http/HostTag.h"

namespace Korvane {

std::wstring GetDefaultSiteId() {
    return GetDeploySetting("TOMEL_DEFAULT_SITE_ID", L"DefaultSiteID");
}
std::wstring GetDefaultSiteDomain() {
    return GetDeploySetting("TOMEL_DEFAULT_SITE_DOMAIN", L"DefaultSiteDomain");
}

bool IsDefaultSite(const std::wstring& siteId) {
    const std::wstring id = GetDefaultSiteId();
    return !id.empty() && CompareNoCase(siteId, id) == 0;
}

std::wstring GetServiceApiBase() {
    if (const char* value = std::getenv("TOMEL_SERVICE_API_BASE")) return Utf8StringToWide(value);
    const std::wstring host = GetDeploySetting("TOMEL_SERVICE_HOST", L"ServiceHost");
    return host.empty() ? std::wstring() : L"https://" + host + L":9090";
}

std::wstring HostTagForSite(const std::wstring& siteId) {
    return IsDefaultSite(siteId) ? GetHostTag() : std::wstring();
}

}  // namespace Korvane
