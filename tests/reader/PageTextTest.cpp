#include <gtest/gtest.h>

#include <clocale>

#include "reader/PageText.h"

namespace Korvane {
namespace {

TEST(PageText, StoredColoursBecomeCssColours) {
    const struct {
        const wchar_t* stored;
        const wchar_t* css;
    } cases[] = {
        {L"#ff019fe9", L"#019fe9"},
        {L"#FFFFFFFF", L"#ffffff"},
        {L"#80ff0000", L"rgba(255,0,0,0.502)"},
        {L"#ded9c3", L"#ded9c3"},  // six digits: an opaque RGB value
        {L"#0", L"#000000"},
        {L"", L""},
        {L"#ff01zz00", L""},
        {L"#1ff019fe9", L""},
        {L"red;background:url(x)", L""},
    };
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma locale changes nothing
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.stored)));
        EXPECT_EQ(ArgbTextToCss(c.stored), c.css);
    }
    std::setlocale(LC_ALL, "C");
}

TEST(PageText, ChapterMarkupBecomesLinesOfText) {
    const std::wstring html =
        L"<p>\u3000\u3000第一段&nbsp;&ldquo;引号&rdquo;</p><br/><br />"
        L"第二段 &lt;script&gt;alert(1)&lt;/script&gt; \"q\" 'a' \u2028x"
        L"<script>evil()</script><style>p{}</style><!-- note -->"
        L"<div align=\"center\"><img src=\"/data/Book/K/abc.jpg\" alt='a>b'></div>"
        L"<img src=\"http://site/x.jpg\">1 < 2 &#x4E2D;&#20013;&bogus;";
    EXPECT_EQ(ChapterHtmlToText(html, L"/data/Book/K/"),
              L"第一段 \u201c引号\u201d\n"
              L"第二段 <script>alert(1)</script> \"q\" 'a' \u2028x\n"
              L"\x01/data/Book/K/abc.jpg\n"
              L"1 < 2 中中&bogus;");
    EXPECT_EQ(ChapterHtmlToText(L"\r\n\t ", L"/data/Book/K/"), L"");
}

// Text from a site never names a file to the page: only images the engine
// stored in the book's folder become image lines.
TEST(PageText, SiteTextNeverBecomesAFileAddress) {
    const struct {
        const wchar_t* html;
        const wchar_t* text;
    } cases[] = {
        {L"&#1;/etc/hostname", L"/etc/hostname"},
        {L"<p>&#x01;/etc/hostname</p>&#127;a&#x9f;b", L"/etc/hostname\nab"},
        {L"<img src=\"/etc/hostname\">", L""},
        {L"<img src=\"file:///etc/hostname\">", L""},
        {L"<img src=\"/data/Book/K/../../../etc/hostname\">", L""},
        {L"<img src=\"/data/Book/K/sub/x.jpg\">", L""},
        {L"<img src=\"/data/Book/K/x&#1;.jpg\">", L""},
        {L"<img src=\"file:///data/Book/K/a.jpg\">", L"\x01/data/Book/K/a.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.html)));
        EXPECT_EQ(ChapterHtmlToText(c.html, L"/data/Book/K/"), c.text);
    }
    EXPECT_EQ(ChapterHtmlToText(L"<img src=\"/data/Book/K/a.jpg\">", L""), L"");
}

TEST(PageText, ContentsPageBecomesVolumeAndChapterLines) {
    const std::wstring html =
        L"<!-- ChapterName=<[书]>; -->\n<div class=\"lanmu_title\">第一卷 &amp; 序</div><table><tr>"
        L"<td><p><a id=\"c&quot;1\" href=\"javascript:Browser('\\u0063')\" class=\"yidu\">"
        L"第一章\t&lt;b&gt;</a></p></td>"
        L"<td><p><a id=\"c2\" href=\"javascript:Browser('c2')\" class=\"\">第二章</a></p></td>"
        L"</tr></table>";
    EXPECT_EQ(ChapterListHtmlToText(html),
              L"V\t第一卷 & 序\nC\tc\"1\t1\t第一章 <b>\nC\tc2\t0\t第二章");
}

TEST(PageText, HeaderValuesAreUnescaped) {
    EXPECT_EQ(UnescapeHeaderValue(L"a &amp;lt; &lt;b&gt; &quot;c&quot; &#39;d&#39;"),
              L"a &lt; <b> \"c\" 'd'");
}

}  // namespace
}  // namespace Korvane
