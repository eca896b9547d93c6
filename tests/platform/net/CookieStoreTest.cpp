#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/net/CookieStore.h"
#include "support/TestServer.h"

using namespace Korvane::platform;

namespace {
constexpr std::int64_t kNow = 1800000000;  // 2027-01-15

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(CookieDomainMatch, FollowsRfc6265NotSubstrings) {
    struct Case {
        const char* host;
        const char* domain;
        bool match;
    } cases[] = {
        {"example.com", "example.com", true},
        {"www.example.com", "example.com", true},
        {"WWW.Example.COM", ".example.com", true},
        {"a.b.example.com", "example.com", true},
        {"badexample.com", "example.com", false},        // suffix, but not at a dot
        {"example.com.evil.net", "example.com", false},  // contains the domain
        {"example.com", "www.example.com", false},       // domain longer than the host
        {"com", "example.com", false},
        {"192.168.1.10", "168.1.10", false},  // IP addresses match only whole
        {"192.168.1.10", "192.168.1.10", true},
        {"", "example.com", false},
        {"example.com", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DomainMatches(c.host, c.domain), c.match) << c.host << " / " << c.domain;
    }
}

TEST(CookiePath, MatchAndDefault) {
    EXPECT_TRUE(PathMatches("/a/b", "/a"));
    EXPECT_TRUE(PathMatches("/a/b?x=1", "/a/"));
    EXPECT_TRUE(PathMatches("/a", "/a"));
    EXPECT_FALSE(PathMatches("/ab", "/a"));
    EXPECT_FALSE(PathMatches("/", "/a"));
    EXPECT_EQ(DefaultCookiePath("/book/list.html?id=3"), "/book");
    EXPECT_EQ(DefaultCookiePath("/index.html"), "/");
    EXPECT_EQ(DefaultCookiePath(""), "/");
}

TEST(ParseSetCookie, AttributesDescribeTheCookie) {
    auto c = ParseSetCookie("sid=1; path=/; Domain=.Example.com; Max-Age=3600; Secure; HttpOnly",
                            "www.example.com", "/x/y", kNow);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "sid");
    EXPECT_EQ(c->value, "1");
    EXPECT_EQ(c->domain, "example.com");
    EXPECT_FALSE(c->hostOnly);
    EXPECT_EQ(c->path, "/");
    EXPECT_EQ(c->expires, kNow + 3600);
    EXPECT_TRUE(c->secure);
    EXPECT_TRUE(c->httpOnly);

    auto hostOnly = ParseSetCookie("a=b=c; expires=Wed, 09 Jun 2038 10:18:14 GMT",
                                   "Www.Example.com", "/book/1.html", kNow);
    ASSERT_TRUE(hostOnly);
    EXPECT_EQ(hostOnly->value, "b=c");
    EXPECT_EQ(hostOnly->domain, "www.example.com");
    EXPECT_TRUE(hostOnly->hostOnly);
    EXPECT_EQ(hostOnly->path, "/book");
    EXPECT_EQ(hostOnly->expires, 2159691494);

    // Max-Age wins over Expires.
    auto both = ParseSetCookie("a=1; Max-Age=10; Expires=Wed, 09 Jun 2038 10:18:14 GMT",
                               "h.example", "/", kNow);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->expires, kNow + 10);
}

TEST(ParseSetCookie, Refusals) {
    const char* refused[] = {
        "sid=1; Domain=other.com",  // not the host's domain
        "sid=1; Domain=com",        // a bare top-level name
        "novalue",                  // no pair
        "=1",                       // no name
        "sid=a\tb",                 // control character
    };
    for (const char* h : refused) {
        EXPECT_FALSE(ParseSetCookie(h, "www.example.com", "/", kNow)) << h;
    }
}

class CookieStoreTest : public ::testing::Test {
protected:
    tomel_test::TempDir dir_;
    std::string file_ = dir_.File("cookies.txt");
};

TEST_F(CookieStoreTest, StoresAndSendsOnlyToMatchingHosts) {
    CookieStore store(file_);
    ASSERT_TRUE(store.SetCookieFromHeader("sid=1; path=/; domain=example.com", "www.example.com",
                                          "/", kNow));
    ASSERT_TRUE(store.SetCookieFromHeader("host=2", "www.example.com", "/", kNow));
    ASSERT_TRUE(store.SetCookieFromHeader("deep=3; path=/book", "www.example.com", "/", kNow));
    ASSERT_TRUE(store.SetCookieFromHeader("sec=4; secure", "www.example.com", "/", kNow));

    EXPECT_EQ(store.CookiesForUrl("www.example.com", "/book/1?x", true, kNow),
              "deep=3; sid=1; host=2; sec=4");
    EXPECT_EQ(store.CookiesForUrl("www.example.com", "/", false, kNow), "sid=1; host=2");
    EXPECT_EQ(store.CookiesForUrl("m.example.com", "/", false, kNow), "sid=1");
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "sid=1");
    EXPECT_EQ(store.CookiesForUrl("notexample.com", "/", false, kNow), "");
    EXPECT_EQ(store.CookiesForUrl("www.example.com.evil.net", "/", false, kNow), "");
}

TEST_F(CookieStoreTest, NetscapeFileFormatReplaceAndExpiry) {
    {
        std::ofstream out(file_);
        out << "# Netscape HTTP Cookie File\n"
            << ".example.com\tTRUE\t/\tFALSE\t0\tsession\ts1\n"
            << "#HttpOnly_www.example.com\tFALSE\t/\tFALSE\t" << kNow + 100 << "\tho\tv\n"
            << "www.example.com\tFALSE\t/\tFALSE\t" << kNow - 1 << "\told\tgone\n"
            << "garbage line\n";
    }
    CookieStore store(file_);
    auto all = store.Load(kNow);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[0].hostOnly);
    EXPECT_TRUE(all[1].httpOnly);
    EXPECT_EQ(store.CookiesForUrl("www.example.com", "/", false, kNow), "session=s1; ho=v");

    ASSERT_TRUE(
        store.SetCookieFromHeader("ho=new; HttpOnly; Max-Age=50", "www.example.com", "/", kNow));
    EXPECT_EQ(store.CookiesForUrl("www.example.com", "/", false, kNow), "session=s1; ho=new");
    // An expiry in the past removes the cookie.
    ASSERT_TRUE(store.SetCookieFromHeader("session=x; domain=example.com; Max-Age=0",
                                          "www.example.com", "/", kNow));
    EXPECT_EQ(store.CookiesForUrl("www.example.com", "/", false, kNow), "ho=new");

    const std::string text = ReadAll(file_);
    EXPECT_NE(text.find("#HttpOnly_www.example.com\tFALSE\t/\tFALSE\t" + std::to_string(kNow + 50) +
                        "\tho\tnew\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("old"), std::string::npos);
    const auto perms = std::filesystem::status(file_).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(CookieStoreTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this, t] {
            CookieStore store(file_);  // separate objects, as in separate requests
            for (int i = 0; i < 10; ++i) {
                store.SetCookieFromHeader("c" + std::to_string(t) + "_" + std::to_string(i) + "=v",
                                          "h.example.com", "/", kNow);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(CookieStore(file_).Load(kNow).size(), 80u);
}

TEST_F(CookieStoreTest, MissingFileHasNoCookies) {
    CookieStore store(dir_.File("absent.txt"));
    EXPECT_TRUE(store.Load(kNow).empty());
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "");
}

// Another program (the reader's web view, an editor) may rewrite the file in
// place, append to it or rename a new one over it, at any moment, also within
// one tick of the file clock; every read sees the latest text.
TEST_F(CookieStoreTest, SeesEveryChangeMadeBehindItsBack) {
    auto write = [&](const std::string& path, const std::string& value,
                     std::ios::openmode mode = std::ios::trunc) {
        std::ofstream out(path, std::ios::binary | mode);
        out << "example.com\tFALSE\t/\tFALSE\t0\tsid\t" << value << "\n";
    };
    CookieStore store(file_);
    write(file_, "aaaa");
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "sid=aaaa");
    // Let the file grow old enough to be remembered, then change it in ways that keep its size.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "sid=aaaa");
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "sid=aaaa");
    write(file_, "bbbb");
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "sid=bbbb");
    write(file_, "cccc");
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "sid=cccc");
    const std::string next = dir_.File("next.txt");
    write(next, "dddd");
    std::filesystem::rename(next, file_);
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "sid=dddd");
    {
        std::ofstream out(file_, std::ios::binary | std::ios::app);
        out << "example.com\tFALSE\t/\tFALSE\t0\tmore\t1\n";
    }
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "sid=dddd; more=1");
    std::filesystem::remove(file_);
    EXPECT_EQ(store.CookiesForUrl("example.com", "/", false, kNow), "");
}
