// Where the account pages live and which hosts' pages the web views answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "service/ServiceDeploy.h"
#include "support/ScopedEnv.h"

namespace Korvane {
namespace {

using tomel_test::ScopedEnv;

TEST(AccountHost, SchemeIsHttpsUnlessTheDeploymentSaysHttp) {
    ScopedEnv base("TOMEL_ACCOUNT_BASE", "");
    ::unsetenv("TOMEL_ACCOUNT_BASE");
    ScopedEnv host("TOMEL_ACCOUNT_HOST", "acc.example");
    struct Case {
        const char* scheme;
        const wchar_t* prefix;
    } const cases[] = {
        {"", L"https://acc.example"},      {"https", L"https://acc.example"},
        {"http", L"http://acc.example"},   {"ftp", L"https://acc.example"},
        {"HTTP ", L"https://acc.example"},
    };
    for (const Case& c : cases) {
        ScopedEnv scheme("TOMEL_ACCOUNT_SCHEME", c.scheme);
        EXPECT_EQ(GetAccountPrefix(), c.prefix) << c.scheme;
    }
}

TEST(AccountHost, OnlyHttpsHostsArePassedToTheWebViews) {
    struct Case {
        const char* service;
        const char* account;
        std::vector<std::string> hosts;
    } const cases[] = {
        {"https://svc.example:9090", "https://acc.example", {"svc.example:9090", "acc.example"}},
        {"https://svc.example:9090/api", "http://acc.example", {"svc.example:9090"}},
        {"HTTPS://Svc.Example",
         "https://acc.example:8443/pages",
         {"Svc.Example", "acc.example:8443"}},
        {"https://user@evil.example", "https://acc.example?x", {"acc.example"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        ScopedEnv service("TOMEL_SERVICE_API_BASE", c.service);
        ScopedEnv account("TOMEL_ACCOUNT_BASE", c.account);
        EXPECT_EQ(GetTrustedPageHosts(), c.hosts) << c.service << " " << c.account;
    }
}

}  // namespace
}  // namespace Korvane
