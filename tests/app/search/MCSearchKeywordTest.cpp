#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/search/MCSearchKeyword.h"

namespace Korvane {
namespace {

const std::wstring kTitleHint = L"搜素小说名...";
const std::wstring kAuthorHint = L"搜索作者名...";

TEST(SearchKeywordTest, TheBoxTextIsCleanedOrRefused) {
    struct Case {
        std::wstring text;
        std::optional<std::wstring> keyword;
    };
    const Case cases[] = {
        {L"天涯明月", L"天涯明月"},
        {L" \t《天涯明月》\r\n", L"天涯明月"},
        {L"《《星河》》", L"星河"},
        {L"天涯+明月", L"天涯"},
        {L"a b", L"a b"},
        {L"", std::nullopt},
        {L"   \t\n", std::nullopt},
        {L"《》", std::nullopt},
        {L"+明月", std::nullopt},
        {kTitleHint, std::nullopt},
        {L" " + kAuthorHint + L" ", std::nullopt},
        {std::wstring(1000, L'书'), std::wstring(1000, L'书')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanSearchKeyword(c.text, kTitleHint, kAuthorHint), c.keyword)
            << std::string(c.text.begin(), c.text.end()).size();
    }
}

TEST(SearchKeywordTest, TheFirstMatchIsMarkedAndTheTitleShowsAsText) {
    struct Case {
        std::wstring title, keyword, markup;
    };
    const Case cases[] = {
        {L"天涯明月刀", L"明月", L"天涯{c #fe0000}明月{/c}刀"},
        // The keyword as typed, matched without regard to letter case.
        {L"Star River", L"star", L"{c #fe0000}star{/c} River"},
        {L"明月明月", L"明月", L"{c #fe0000}明月{/c}明月"},
        {L"星河", L"天涯", L"星河"},
        {L"星河", L"", L"星河"},
        // Tag characters of a title are drawn, never read as tags.
        {L"{c #00ff00}绿{/c}<b>", L"绿", L"<{>c #00ff00<}>{c #fe0000}绿{/c}<{>/c<}>{<}b{>}"},
        {L"天涯", L"{b}", L"天涯"},
        {L"a{b}", L"{B}", L"a{c #fe0000}<{>B<}>{/c}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HighlightKeyword(c.title, c.keyword), c.markup);
    }
}

}  // namespace
}  // namespace Korvane
