#include <gtest/gtest.h>

#include "base/MarkupText.h"

namespace Korvane {
namespace {

TEST(MarkupText, EscapeTurnsMarkupAndTheChosenQuotesIntoReferences) {
    struct Case {
        std::wstring text;
        MarkupQuotes quotes;
        std::wstring escaped;
    };
    const Case cases[] = {
        {L"", MarkupQuotes::Double, L""},
        {L"<b>\"A&B\"</b>", MarkupQuotes::Double, L"&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;"},
        {L"it's", MarkupQuotes::Double, L"it's"},
        {L"it's", MarkupQuotes::DoubleAndSingle, L"it&#39;s"},
        {L"&amp;", MarkupQuotes::DoubleAndSingle, L"&amp;amp;"},  // already escaped text: again
        {L"书\x01\U0001F600", MarkupQuotes::DoubleAndSingle, L"书\x01\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeMarkup(c.text, c.quotes), c.escaped) << c.text.size();
    }
}

TEST(MarkupText, WordsMatchWithoutCaseOnlyInsideTheText) {
    const std::wstring text = L"<SCRIPT>";
    EXPECT_TRUE(HasWordAt(text, 1, L"script"));
    EXPECT_TRUE(HasWordAt(text, 1, L"scr"));
    EXPECT_FALSE(HasWordAt(text, 0, L"script"));
    EXPECT_FALSE(HasWordAt(text, 3, L"ript>x"));  // runs past the end
    EXPECT_TRUE(HasWordAt(text, text.size(), L""));
    EXPECT_FALSE(HasWordAt(text, text.size() + 1, L""));
    EXPECT_FALSE(HasWordAt(L"\u0130", 0, L"i"));  // only ASCII letters fold
}

}  // namespace
}  // namespace Korvane
