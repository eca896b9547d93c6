#include <gtest/gtest.h>

#include <string>

#include "app/search/MCSearchHighlight.h"

namespace Korvane {
namespace {

TEST(SearchHighlightTest, TheFirstMatchIsMarkedAndTheTitleShowsAsText) {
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
