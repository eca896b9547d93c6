#include "service/ServiceDeploy.h"

#include <cstdlib>

#include "base/DeploySettings.h"
#include "platform/core/Text.h"
#include "sites/SiteDefaults.h"

namespace Korvane {
namespace {

std::wstring Prefix(const char* baseEnv, const char* hostEnv, const wchar_t* key) {
    if (const char* base = std::getenv(baseEnv)) return platform::Utf8ToWide(base);
    const std::wstring host = GetDeploySetting(hostEnv, key);
    return host.empty() ? std::wstring() : L"http://" + host;
}

}  // namespace

std::wstring GetServicePrefix() {
    return GetServiceApiBase();
}

std::wstring GetAccountPrefix() {
    return Prefix("TOMEL_ACCOUNT_BASE", "TOMEL_ACCOUNT_HOST", L"AccountHost");
}

std::wstring GetProductSitePrefix() {
    return GetDeploySetting("TOMEL_PRODUCT_SITE", L"ProductSite");
}

std::wstring GetRequestTimeText() {
    return GetDeploySetting("TOMEL_TOKEN_TIME", L"TokenTime");
}

std::wstring GetRequestSalt() {
    return GetDeploySetting("TOMEL_TOKEN_SALT", L"TokenSalt");
}

}  // namespace Korvane
