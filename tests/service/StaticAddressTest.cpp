#include <gtest/gtest.h>

#include "ServiceWorld.h"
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
    };
    for (const Case& c : cases) {
        Service().SetFixedReply("/pc/static_domain/", 200, c.body);
        EXPECT_EQ(KeptStaticAddress(FetchStaticDomain()), c.kept) << c.body;
    }
}

}  // namespace
}  // namespace Korvane
