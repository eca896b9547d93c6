// The default novel site: its id and domain are deployment settings.
// Requests to it carry the fixed host tag; its search addresses get a time
// stamp so that no cached answer is used.
#pragma once

#include <string>

namespace Korvane {

// $TOMEL_DEFAULT_SITE_ID, else [Deploy] DefaultSiteID of deploy.ini in the
// program folder; empty when neither gives one.
std::wstring GetDefaultSiteId();
// $TOMEL_DEFAULT_SITE_DOMAIN, else [Deploy] DefaultSiteDomain; may be empty.
std::wstring GetDefaultSiteDomain();
// True when siteId equals the default site's id ignoring case.
bool IsDefaultSite(const std::wstring& siteId);
// The host tag requests to the site carry: the fixed tag for the default
// site, empty for every other.
std::wstring HostTagForSite(const std::wstring& siteId);

// Base address of the product's service API (covers): $TOMEL_SERVICE_API_BASE,
// else "https://" + [Deploy] ServiceHost + ":9090"; empty when unknown.
std::wstring GetServiceApiBase();

}  // namespace Korvane
