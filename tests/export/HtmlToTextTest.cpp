#include <gtest/gtest.h>

#include "export/HtmlToText.h"

namespace Korvane {
namespace {

struct Case {
    const wchar_t* html;
    const wchar_t* text;
};

TEST(HtmlToText, ConvertsChapterMarkupToLines) {
    const Case cases[] = {
        // Line breaks in every spelling of br; paragraphs.
        {L"a<br>b<BR />c<br/>d<bR   >e", L"a\r\nb\r\nc\r\nd\r\ne"},
        {L"<p>one</p><p>two</p>", L"\r\none\r\ntwo"},
        {L"<P>x</P>", L"\r\nx"},
        // Only bare <p> starts a line; other tags stay.
        {L"<p class=\"ad\">x</p>", L"<p class=\"ad\">x"},
        // Format tags go, their content stays; "b" must end the name, the
        // others match as prefixes.
        {L"<font color=red>红</font><span class=\"x\">字</span><DIV>块</DIV><strong>强</strong>",
         L"红字块强"},
        {L"<b>粗</b><blockquote>引</blockquote>", L"粗<blockquote>引</blockquote>"},
        {L"<img src=\"a.png\">图<a href=\"x\">链</a>", L"图链"},
        // Comments go.
        {L"x<!-- note -->y", L"xy"},
        // Named entities are decoded before the tags are handled.
        {L"A &amp; B&nbsp;C &ldquo;D&rdquo;", L"A & B C \u201cD\u201d"},
        {L"&lt;b&gt;x", L"x"},
        // Runs of empty lines become one line break.
        {L"a\r\n\r\n\r\nb", L"a\r\nb"},
        {L"a<br />\r\n<br />\r\nb", L"a\r\nb"},
        {L"a\r\n | \r\nb", L"a\r\nb"},
        // Numeric references of every length, decimal and hexadecimal.
        {L"&#20320;&#22909;", L"你好"},
        {L"&#x1F600;&#X4E2D;", L"\U0001F600\u4E2D"},
        {L"&#65;&#1234;", L"A\u04D2"},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertHtmlToText(c.html), c.text) << c.html;
}

TEST(HtmlToText, NumericReferencesToNoCharacterStay) {
    const Case cases[] = {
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
