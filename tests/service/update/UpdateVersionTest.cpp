#include <gtest/gtest.h>

#include "service/update/UpdateVersion.h"

namespace Korvane {
namespace {

TEST(UpdateVersion, NumericPartsDecide) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int order;
    };
    const Case cases[] = {
        {L"2.100.0.0", L"2.59.0.199", 1},  // as text 2.100 would be older
        {L"2.59.0.199", L"2.59.0.199", 0},
        {L"2.59", L"2.59.0.0", 0},
        {L"2.59.0.199", L"2.59.0.200", -1},
        {L"10.0", L"9.9", 1},
        {L"2.059", L"2.59", 0},
        {L" 2.60 ", L"2.60", 0},
        {L"2.60b", L"2.60", 1},
        {L"", L"0.0", 0},
    };
    for (const Case& c : cases) {
        const int got = CompareVersions(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << L" / " << c.b;
        EXPECT_EQ((CompareVersions(c.b, c.a) > 0) - (CompareVersions(c.b, c.a) < 0), -c.order);
    }
    EXPECT_EQ(MajorMinorOf(L"2.59.0.199"), L"2.59");
    EXPECT_EQ(MajorMinorOf(L"2.59"), L"2.59");
    EXPECT_EQ(MajorMinorOf(L"3"), L"3");
}

}  // namespace
}  // namespace Korvane
