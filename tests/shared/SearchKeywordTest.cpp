// The search keyword rule both programs share.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shared/MCSearchKeyword.h"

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

TEST(SearchKeywordTest, ABookIsSearchedByItsNameAndTrimmedAuthor) {
    struct Case {
        std::wstring name, author, text;
    };
    const Case cases[] = {
        {L"天涯明月", L"古风", L"天涯明月+古风"},
        {L"天涯明月", L" \t古风\r\n", L"天涯明月+古风"},
        {L"天涯明月", L"", L"天涯明月"},
        {L"天涯明月", L" \r\n\t ", L"天涯明月"},
        // Blanks inside stay; the name is handed over as it stands.
        {L" 天涯 明月", L"古 风", L" 天涯 明月+古 风"},
        {L"", L"古风", L"+古风"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeBookSearchText(c.name, c.author), c.text);
    }
    // What the reader hands over, the main program searches by the name;
    // title marks go only where they close the text.
    EXPECT_EQ(CleanSearchKeyword(MakeBookSearchText(L" 天涯明月", L" 古风 "), L"", L""),
              L"天涯明月");
    EXPECT_EQ(CleanSearchKeyword(MakeBookSearchText(L"《天涯明月》", L"古风"), L"", L""),
              L"天涯明月》");
    EXPECT_EQ(CleanSearchKeyword(MakeBookSearchText(L"《天涯明月》", L""), L"", L""), L"天涯明月");
}

}  // namespace
}  // namespace Korvane
