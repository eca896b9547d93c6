#include <gtest/gtest.h>

#include "ServiceWorld.h"
#include "base/Strings.h"
#include "service/ServiceRequests.h"
#include "service/StaticAddress.h"

namespace Korvane {
namespace {

TEST(StaticAddress, BlanksAreTrimmedAndOnlyCleanWebAddressesKept) {
    struct Case {
        std::wstring text;
        std::wstring kept;
    };
    const Case cases[] = {
        {L"http://static.example/", L"http://static.example/"},
        {L"HTTPS://Static.Example:8443/pages/", L"HTTPS://Static.Example:8443/pages/"},
        {L"  http://static.example/\r\n", L"http://static.example/"},
        {L"\thttps://static.example/\n\n", L"https://static.example/"},
        // A line break inside would carry the rest into pages and requests.
        {L"http://a.example/\r\nSet-Cookie: session=1", L""},
        {L"http://a.example/\nx", L""},
        {L"http://a.\x01"
         L"example/",
         L""},
        {L"http://a.example/\x7f", L""},
        {L"http://a.example/\x85", L""},
        {L"http://a.example/\tpage", L""},
        // Other schemes, and no host.
        {L"ftp://static.example/", L""},
        {L"file:///etc/passwd", L""},
        {L"javascript:alert(1)", L""},
        {L"//static.example/", L""},
        {L"http://", L""},
        {L"http:///path", L""},
        {L"https://?x", L""},
        {L"none", L""},
        {L"", L""},
        {L" \r\n", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeptStaticAddress(c.text), c.kept) << tomel_test::U(c.text);
    }
}

TEST(StaticAddress, AnAddressLongerThanTheBoundIsRefused) {
    const std::wstring head = L"http://static.example/";
    const std::wstring longest = head + std::wstring(kMaxStaticAddressLength - head.size(), L'a');
    struct Case {
        std::wstring text;
        std::wstring kept;
    };
    const Case cases[] = {
        {longest, longest},
        {L"  " + longest + L"\r\n", longest},  // blanks around do not count
        {longest + L"b", L""},
        {head + std::wstring(1000000, L'a'), L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeptStaticAddress(c.text), c.kept) << c.text.size();
    }
}

TEST(StaticAddress, AHugeBodyIsRefusedAsBytes) {
    const std::string head = "http://static.example/";
    const std::string longest = head + std::string(kMaxStaticAddressLength - head.size(), 'a');
    // As many characters as the bound allows, most of them two bytes long in
    // the ANSI code page.
    std::string wide = head;
    for (std::size_t i = head.size(); i < kMaxStaticAddressLength; ++i) wide += "\xD0\xC7";
    const std::wstring wideKept = AnsiToWide(wide);
    ASSERT_EQ(wideKept.size(), kMaxStaticAddressLength);
    struct Case {
        std::string body;
        std::wstring kept;
    };
    const Case cases[] = {
        {longest, tomel_test::W(longest)},
        {longest + "\r\n\r\n", tomel_test::W(longest)},
        {wide, wideKept},
        {longest + "b", L""},
        // A NUL ends the body's text.
        {longest + std::string(1, '\0') + std::string(10000, 'x'), tomel_test::W(longest)},
        {head + std::string(60u * 1024u * 1024u, 'a'), L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StaticDomainFromBody(c.body), c.kept) << c.body.size();
    }
}

// The answers of a service as the start-up fetches them.
class StaticAddressFromService : public tomel_test::ServiceWorld {
protected:
    void TearDown() override { Service().SetFixedReply("/pc/static_domain/", 0, ""); }
};

TEST_F(StaticAddressFromService, AnAnswerWithALineBreakInsideIsNotKept) {
    struct Case {
        std::string body;
        std::wstring kept;
    };
    const Case cases[] = {
        {"http://static.example/\r\n", L"http://static.example/"},
        {"http://a.example/\r\nSet-Cookie: session=1\r\n", L""},
        {"http://a.example/\r\n\r\n<script>alert(1)</script>", L""},
        {"http://a.example/" + std::string(8u * 1024u * 1024u, 'a'), L""},
    };
    for (const Case& c : cases) {
        Service().SetFixedReply("/pc/static_domain/", 200, c.body);
        EXPECT_EQ(KeptStaticAddress(FetchStaticDomain()), c.kept) << c.body.substr(0, 100);
    }
}

}  // namespace
}  // namespace Korvane
