#include <gtest/gtest.h>

#include "base/Strings.h"
#include "sites/CachePage.h"

namespace Korvane {
namespace {

MCChapterItem Chapter(const std::wstring& id, const std::wstring& name, bool read = false,
                      const std::wstring& volume = L"") {
    MCChapterItem c;
    c.ChapterID = id;
    c.ChapterName = name;
    c.HaveRead = read;
    c.SubVolumnsName = volume;
    return c;
}

std::wstring Cell(const std::wstring& id, const std::wstring& name, const std::wstring& cls = L"") {
    return L"<td><p><a id=\"" + id + L"\" href=\"javascript:Browser(&#39;" + id +
           L"&#39;)\" class=\"" + cls + L"\">" + name + L"</a></p></td>";
}

TEST(ChapterTable, FiveChaptersMakeTwoRowsAndReadChaptersAreMarked) {
    std::vector<MCChapterItem> list = {Chapter(L"1", L"一"), Chapter(L"2", L"二", true),
                                       Chapter(L"3", L"三"), Chapter(L"4", L"四"),
                                       Chapter(L"5", L"五")};
    std::vector<std::wstring> progress;
    std::wstring table =
        BuildChapterTable(list, [&](const std::wstring& n) { progress.push_back(n); });
    std::wstring expected = std::wstring(kChapterTableHead) + L"<tr>" + Cell(L"1", L"一") +
                            Cell(L"2", L"二", L"yidu") + Cell(L"3", L"三") + Cell(L"4", L"四") +
                            L"</tr><tr>" + Cell(L"5", L"五") + L"</tr></table>";
    EXPECT_EQ(table, expected);
    EXPECT_EQ(progress, (std::vector<std::wstring>{L"一", L"二", L"三", L"四", L"五"}));
}

TEST(ChapterTable, EmptyListAndVolumesCountingRowsOverTheWholeBook) {
    EXPECT_EQ(BuildChapterTable({}), L"</tr></table>");

    // A volume starting mid-row closes the previous table without "</tr>".
    std::vector<MCChapterItem> list = {Chapter(L"1", L"a", false, L"V1"),
                                       Chapter(L"2", L"b", false, L"V1"),
                                       Chapter(L"3", L"c", false, L"V2")};
    std::wstring table = BuildChapterTable(list);
    std::wstring expected = L"<div class=\"lanmu_title\">V1</div>" +
                            std::wstring(kChapterTableHead) + L"<tr>" + Cell(L"1", L"a") +
                            Cell(L"2", L"b") + L"</table><div class=\"lanmu_title\">V2</div>" +
                            kChapterTableHead + Cell(L"3", L"c") + L"</tr></table>";
    EXPECT_EQ(table, expected);
}

TEST(ChapterTable, ValuesFromTheSiteCannotBreakOutOfTheCell) {
    std::wstring table = BuildChapterTable({Chapter(
        L"1');window.external.Evil('\"><b>", L"<img src=x onerror=alert(1)> & {#ChapterClass#}")});
    EXPECT_EQ(table.find(L"<img"), std::wstring::npos);
    EXPECT_EQ(table.find(L"<b>"), std::wstring::npos);
    EXPECT_NE(table.find(L"&lt;img src=x onerror=alert(1)&gt; &amp; {#ChapterClass#}"),
              std::wstring::npos);
    // The id reaches the script call only as escapes inside its string.
    EXPECT_NE(
        table.find(
            L"Browser(&#39;1\\u0027\\u0029\\u003bwindow.external.Evil\\u0028\\u0027\\u0022\\u003e"
            L"\\u003cb\\u003e&#39;)"),
        std::wstring::npos);
    EXPECT_NE(table.find(L"id=\"1&#39;);window.external.Evil(&#39;&quot;&gt;&lt;b&gt;\""),
              std::wstring::npos);
}

TEST(Sanitize, ScriptsEventAttributesAndScriptAddressesGo) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"　　text<br />\r\n<br />more", L"　　text<br />\r\n<br />more"},
        {L"a<script>alert(1)</script>b", L"ab"},
        {L"a<SCRIPT type=\"text/javascript\">x('</p>')</SCRIPT >b", L"ab"},
        {L"a<script src=x.js>b", L"a"},
        {L"a</script>b", L"ab"},
        {L"<p onclick=\"steal()\" class=p>x</p>", L"<p class=\"p\">x</p>"},
        {L"<img src=\"a.png\" ONERROR='x()' alt=\"\"/>", L"<img src=\"a.png\" alt=\"\" />"},
        {L"<a href=\"javascript:evil()\">x</a>", L"<a>x</a>"},
        {L"<a href=\" JaVa\tScRiPt:evil()\">x</a>", L"<a>x</a>"},
        {L"<a href=\"&#106;avascript:evil()\">x</a>", L"<a>x</a>"},
        {L"<a href=\"vbscript:x\" title=\"see javascript:\">x</a>",
         L"<a title=\"see javascript:\">x</a>"},
        {L"<a href=\"http://a/b?c=javascript:1\">x</a>",
         L"<a href=\"http://a/b?c=javascript:1\">x</a>"},
        {L"<div title='a>b' onmouseover=x>t</div>", L"<div title=\"a>b\">t</div>"},
        {L"1 < 2 and <!-- note --> kept", L"1 &lt; 2 and  kept"},
        {L"<scripts>not a script</scripts>", L"<scripts>not a script</scripts>"},
        // Comments that a browser ends early, or reads as text inside a
        // raw-text element, cannot smuggle markup through.
        {L"<!--><script>x()</script>-->t", L"t"},
        {L"<!--->x<img src=a onerror=x()>-->t", L"t"},
        {L"<!-- a --!><img src=a onerror=x()>-->t", L"t"},
        {L"<style><!--</style><img src=a onerror=x()>--></style>", L"<style></style>"},
        {L"<iframe SrcDoc=\"&lt;script&gt;x()&lt;/script&gt;\" src=\"a.html\"></iframe>",
         L"<iframe src=\"a.html\"></iframe>"},
        // Values are rebuilt double-quoted; quotes and '<' inside stay inside.
        {L"<p x=a\"'onclick=x()//>t</p>", L"<p x=\"a&quot;'onclick=x()//\">t</p>"},
        {L"<noscript><p title=\"</noscript><img src=a onerror=x()>\">t</p></noscript>",
         L"<noscript><p title=\"&lt;/noscript>&lt;img src=a onerror=x()>\">t</p></noscript>"},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeChapterHtml(c.in), c.out) << c.in;
}

TEST(PageFill, OnePassNamesWithoutCaseAndBlanks) {
    std::wstring filled =
        FillTemplateFields(L"[{# title #}] [{#TITLE#}] [{#Content#}] [{#Other#}] {#",
                           {{L"Title", L"{#Content#}"}, {L"content", L"C"}});
    EXPECT_EQ(filled, L"[{#Content#}] [{#Content#}] [C] [{#Other#}] {#");
}

TEST(ChapterPage, HeaderFieldsAreEscapedAndCannotEndTheComment) {
    std::wstring templ = LoadChapterPageTemplate();
    ASSERT_EQ(templ,
              L"<!--published:{#LastDateTime#}-->\r\n<!-- ChapterName=<[{#Title#}]>; "
              L"Author=<[{#Author#}]>; "
              L"UpdateTime=<[{#date#}]>; SiteName=<[{#SiteName#}]>; -->\r\n{#Content#}");
    std::wstring page =
        BuildChapterPage(templ, L"第五章 <i>回声</i> & \"彼岸\"-->", L"林深", L"阅文小站",
                         L"　　正文<script>x()</script>", L"2026-12-12 10:00:00");
    EXPECT_EQ(page,
              L"<!--published:2026-12-12 10:00:00-->\r\n<!-- ChapterName=<[第五章 "
              L"&lt;i&gt;回声&lt;/i&gt; &amp; "
              L"&quot;彼岸&quot;--&gt;]>; Author=<[林深]>; UpdateTime=<[2026-12-12 10:00:00]>; "
              L"SiteName=<[阅文小站]>; -->\r\n　　正文");
}

TEST(ChapterListPage, DatesStayUnfilled) {
    std::wstring page =
        BuildChapterListPage(LoadChapterPageTemplate(), L"书", L"作者", L"站", L"<table></table>");
    EXPECT_EQ(page.rfind(L"<!--published:{#LastDateTime#}-->\r\n", 0), 0u);
    EXPECT_NE(page.find(L"UpdateTime=<[{#date#}]>"), std::wstring::npos);
    EXPECT_NE(page.find(L"ChapterName=<[书]>"), std::wstring::npos);
    EXPECT_EQ(page.substr(page.size() - 15), L"<table></table>");
}

// The ANSI writers give the bytes WritePageFile writes of the wide pages,
// for markup whose double-byte characters have ASCII letters as trail bytes
// (read as "on" or "script" they would lose an attribute or an element).
TEST(AnsiPages, SameBytesAsTheWidePages) {
    const std::string trailO = "\x81\x6f", trailN = "\x81\x6e";  // trail bytes 'o' and 'n'
    const std::string contents[] = {
        "\xa1\xa1\xa1\xa1\xd5\xfd\xce\xc4<br />\r\n<br />more",
        "a<script>alert(1)</script>b<SCRIPT src=x>",
        "<p onclick=\"steal()\" " + trailO + trailN + "x=1 class=p>x</p>",
        "<a href=\"&#106;avascript:evil()\">x</a><a href=\"java\tscript:e()\">y</a>",
        "<" + trailO + "p>1 < 2 <!-- gone --> <img src=a.png alt='\x81\x5c\"'/><i title=x",
        "<" + trailO + "script>kept</" + trailO + "script>",
    };
    const std::wstring templ = LoadChapterPageTemplate();
    for (const std::string& content : contents) {
        const std::wstring wide = AnsiToWide(content);
        EXPECT_EQ(SanitizeChapterHtml(std::string_view(content)),
                  WideToAnsi(SanitizeChapterHtml(wide)))
            << ::testing::PrintToString(content);
        EXPECT_EQ(BuildAnsiChapterPage(templ, L"第五章 <i>回声</i> \U0001F600", L"林深",
                                       L"阅文&小站", content, L"2026-12-12 10:00:00"),
                  WideToAnsi(BuildChapterPage(templ, L"第五章 <i>回声</i> \U0001F600", L"林深",
                                              L"阅文&小站", wide, L"2026-12-12 10:00:00")))
            << ::testing::PrintToString(content);
    }

    const std::vector<MCChapterItem> list = {Chapter(L"1", L"一 <b>"),
                                             Chapter(L"2", L"二", true, L"卷一"),
                                             Chapter(L"3", L"三 \U0001F600"),
                                             Chapter(L"4');x('", L"四"),
                                             Chapter(L"5", L"五"),
                                             Chapter(L"6", L"六", false, L"卷二")};
    EXPECT_EQ(BuildAnsiChapterListPage(templ, L"书 & 名", L"作者", L"站", list.size(),
                                       [&](std::size_t i) { return list[i]; }),
              WideToAnsi(BuildChapterListPage(templ, L"书 & 名", L"作者", L"站",
                                              BuildChapterTable(list))));
    EXPECT_EQ(BuildAnsiChapterListPage(L"{#Content#}", L"", L"", L"", 0,
                                       [&](std::size_t i) { return list[i]; }),
              "</tr></table>");
}

}  // namespace
}  // namespace Korvane
