// Random texts through the image-string and attribute-list parsers: they
// must never read past their input (checked under AddressSanitizer) and
// always leave well-formed results.
#include <gtest/gtest.h>

#include <random>

#include "ui/core/ZRControl.h"
#include "ui/images/ZRImageString.h"

namespace Korvane {
namespace {

std::wstring RandomText(std::mt19937& rng) {
    static const std::wstring pieces[] = {
        L"res",   L"file",     L"mask",    L"dest",  L"source", L"corner", L"fade",     L"rotate",
        L"round", L"rolltext", L"rgnmask", L"=",     L"'",      L"\"",     L" ",        L"  ",
        L",",     L"#",        L"-",       L"9",     L"123",    L"true",   L"FF00FF00", L"1e9",
        L"x",     L"name",     L"pos",     L"align", L"flags",  L"notify", L"vcenter",  L"\x4e66"};
    std::uniform_int_distribution<int> count(0, 14);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::wstring s;
    for (int i = count(rng); i > 0; --i) s += pieces[pick(rng)];
    return s;
}

TEST(ParserRobustness, RandomImageStringsAndAttributeLists) {
    std::mt19937 rng(20261212);
    for (int round = 0; round < 3000; ++round) {
        const std::wstring a = RandomText(rng), b = RandomText(rng);
        const ZRImageSettings s = ParseImageSettings(a, b);
        (void)s;
        for (int key = 0; key < kImageKeyCount; ++key) {
            ZRImageModifier m;
            ParseImageModifier(a, key, m);
        }
        std::wstring edited = a;
        ImageStringSetRollText(edited, round);
        EXPECT_EQ(round, ImageStringGetRollText(edited)) << std::string(a.begin(), a.end());
        ImageStringSetSource(edited, {1, 2, 3, 4});
        ZRControl control;
        control.ApplyAttributeList(a + L"=\"" + b + L"\"");
        control.SetAttribute(L"pos", b);
        control.SetAttribute(L"roundcorner", b);
        control.SetAttribute(L"align", b);
    }
}

}  // namespace
}  // namespace Korvane
