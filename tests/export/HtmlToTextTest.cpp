#include <gtest/gtest.h>

#include "export/HtmlToText.h"

namespace Korvane {
namespace {

struct Case {
    const wchar_t* html;
    const wchar_t* text;
};

TEST(HtmlToText, ParagraphsBecomeIndentedLines) {
    const Case cases[] = {
        {L"\u3000\u3000第一段。<br />\r\n\u3000\u3000第二段。",
         L"\u3000\u3000第一段。\r\n\u3000\u3000第二段。"},
        {L"<p class=\"a\">甲</p><h3>乙</h3><center><i>丙</i></center>",
         L"\u3000\u3000甲\r\n\u3000\u3000乙\r\n\u3000\u3000丙"},
        // Images leave nothing in text.
        {L"看<img src=\"a.png\">图", L"\u3000\u3000看\r\n\u3000\u3000图"},
        {L"<img src=\"a.png\"><br>", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertHtmlToText(c.html), c.text) << c.html;
}

TEST(HtmlToText, NumericReferencesOfEveryLengthAreDecodedOnce) {
    const Case cases[] = {
        {L"&#20320;&#22909;", L"你好"},
        {L"&#x1F600;&#X4E2D;", L"\U0001F600\u4E2D"},
        {L"&#65;&#1234;", L"A\u04D2"},
        // References to no character, and unfinished ones, stay.
        {L"&#;", L"&#;"},
        {L"&#x;", L"&#x;"},
        {L"&#0;", L"&#0;"},
        {L"&#xD800;", L"&#xD800;"},
        {L"&#x110000;", L"&#x110000;"},
        {L"&#99999999999999999999;", L"&#99999999999999999999;"},
        {L"&#20320", L"&#20320"},
        {L"&#12a;", L"&#12a;"},
        // One pass: a decoded '&' does not start another reference.
        {L"&#38;#20320;", L"&#20320;"},
        {L"&&#65;", L"&A"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeNumericEntities(c.html), c.text) << c.html;
}

TEST(HtmlToText, CommentsAreRemovedUpToTheirEnd) {
    EXPECT_EQ(RemoveHtmlComments(L"<!--a-->x<!-- b\r\n -->y"), L"xy");
    EXPECT_EQ(RemoveHtmlComments(L"x<!-- open"), L"x<!-- open");
    EXPECT_EQ(RemoveHtmlComments(L"<!-->x-->y"), L"y");
}

}  // namespace
}  // namespace Korvane
