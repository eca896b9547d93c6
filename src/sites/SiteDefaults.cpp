#include "sites/SiteDefaults.h"

#include <cstdlib>

#include "base/Strings.h"
#include "base/http/HostTag.h"
#include "platform/core/Folders.h"
#include "platform/core/IniFile.h"

namespace Korvane {

namespace {

std::wstring DeploySetting(const char* env, const wchar_t* key)
{
    if (const char* value = std::getenv(env))
        return Utf8StringToWide(value);
    const std::wstring folder = platform::ProgramFolder();
    if (folder.empty())
        return {};
    return platform::IniGetString(folder + L"/deploy.ini", L"Deploy", key, L"");
}

}  // namespace

std::wstring GetDefaultSiteId() { return DeploySetting("TOMEL_DEFAULT_SITE_ID", L"DefaultSiteID"); }
std::wstring GetDefaultSiteDomain() { return DeploySetting("TOMEL_DEFAULT_SITE_DOMAIN", L"DefaultSiteDomain"); }

bool IsDefaultSite(const std::wstring& siteId)
{
    const std::wstring id = GetDefaultSiteId();
    return !id.empty() && CompareNoCase(siteId, id) == 0;
}

std::wstring GetServiceApiBase()
{
    if (const char* value = std::getenv("TOMEL_SERVICE_API_BASE"))
        return Utf8StringToWide(value);
    const std::wstring host = DeploySetting("TOMEL_SERVICE_HOST", L"ServiceHost");
    return host.empty() ? std::wstring() : L"https://" + host + L":9090";
}

std::wstring HostTagForSite(const std::wstring& siteId) { return IsDefaultSite(siteId) ? GetHostTag() : std::wstring(); }

}  // namespace Korvane
