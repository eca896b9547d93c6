#include "service/ServiceDeploy.h"

#include <cstdlib>

#include "base/DeploySettings.h"
#include "platform/core/Text.h"
#include "sites/SiteDefaults.h"

namespace Korvane {
namespace {

// "host" or "host:port" of an address "scheme://host[:port]/..." whose
// scheme is https; empty for any other address.
std::string HttpsAuthority(const std::wstring& address) {
    const std::string text = platform::WideToUtf8(address);
    constexpr const char* kScheme = "https://";
    if (text.size() <= 8 || platform::AsciiLower(text.substr(0, 8)) != kScheme) return {};
    const std::string rest = text.substr(8);
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string::npos) return {};
    return authority;
}

}  // namespace

std::wstring GetAccountScheme() {
    const std::wstring scheme = GetDeploySetting("TOMEL_ACCOUNT_SCHEME", L"AccountScheme");
    return scheme == L"http" ? scheme : std::wstring(L"https");
}

namespace {

std::wstring Prefix(const char* baseEnv, const char* hostEnv, const wchar_t* key) {
    if (const char* base = std::getenv(baseEnv)) return platform::Utf8ToWide(base);
    const std::wstring host = GetDeploySetting(hostEnv, key);
    return host.empty() ? std::wstring() : GetAccountScheme() + L"://" + host;
}

}  // namespace

std::wstring GetServicePrefix() {
    return GetServiceApiBase();
}

std::wstring GetAccountPrefix() {
    return Prefix("TOMEL_ACCOUNT_BASE", "TOMEL_ACCOUNT_HOST", L"AccountHost");
}

std::vector<std::string> GetTrustedPageHosts() {
    std::vector<std::string> hosts;
    for (const std::wstring& prefix : {GetServicePrefix(), GetAccountPrefix()}) {
        std::string authority = HttpsAuthority(prefix);
        if (!authority.empty()) hosts.push_back(std::move(authority));
    }
    return hosts;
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
