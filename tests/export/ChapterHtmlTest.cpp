#include <gtest/gtest.h>

#include <iterator>

#include "base/Strings.h"
#include "export/ChapterHtml.h"

namespace Korvane {
namespace {

// Blocks as one text: paragraphs between '|', images as "[src]".
std::wstring Shown(const std::wstring& html) {
    std::wstring out;
    for (const ChapterBlock& block : ParseChapterHtml(html)) {
        if (!out.empty()) out += L'|';
        out += block.kind == ChapterBlock::Kind::Image ? L"[" + block.text + L"]" : block.text;
    }
    return out;
}

struct Case {
    const wchar_t* html;
    const wchar_t* shown;
};

TEST(ChapterHtml, MarkupBecomesParagraphsAndNeverText) {
    const Case cases[] = {
        // Breaks and paragraphs in every spelling, with attributes.
        {L"\u3000\u3000甲<br>乙<BR />丙<br/>丁<bR class=\"x\" >戊", L"甲|乙|丙|丁|戊"},
        {L"<p class=\"c1\">一</p><P style='x'>二</P><p>三", L"一|二|三"},
        // Inline markup keeps its text within the paragraph.
        {L"<p>他<i>轻声</i>说：<b class=b>走</b><em>吧</em><span style=\"color:red\">。</span>"
         L"<font color=red>好</font><a href=\"x\">的</a></p>",
         L"他轻声说：走吧。好的"},
        // Block elements of every kind end a paragraph.
        {L"<center>居中</center><h3>第三卷</h3>正文<blockquote>引</blockquote><hr>后<div>块</div>",
         L"居中|第三卷|正文|引|后|块"},
        {L"<ul><li>一</li><li>二</ul><ol><li>三</ol>", L"一|二|三"},
        // A table: a row a paragraph, its cells joined by a blank.
        {L"<table class=t><tr><th>名</th><th>值</th></tr><tr><td>力</td><td>9</td></tr></table>",
         L"名 值|力 9"},
        // Line breaks in the text end paragraphs; blank lines go.
        {L"一\r\n\r\n\r\n二\n \n三", L"一|二|三"},
        // Runs of blanks count once; indentation of any script is trimmed.
        {L"&nbsp;&nbsp;&nbsp;&nbsp;甲  \t 乙\u3000\u3000<br>\u3000\u3000丙", L"甲 乙|丙"},
        // Scripts, styles, the head, comments and forms' lists show nothing.
        {L"<head><title>T</title><style>p{}</style></head>"
         L"前<script>document.write('<p>x</p>')</script>后<!-- <p>注</p> "
         L"--><noscript>请开启</noscript>"
         L"<select><option>一</option></select>",
         L"前后"},
        // References of every kind, in text and attributes.
        {L"A &amp; B &lt;i&gt; &ldquo;C&rdquo; &hellip;&#20320;&#x1F600;",
         L"A & B <i> \u201cC\u201d \u2026你\U0001F600"},
        // Images in page order, with the text around them.
        {L"前<div align=\"center\"><IMG src=\"/b/1.png\" alt=x></div>中<img src=' a&amp;b.png '>后"
         L"<img alt=\"no src\"><img src=\"\">",
         L"前|[/b/1.png]|中|[a&b.png]|后"},
        // Tag soup: unclosed and stray tags (ignored, as browsers do), a lone '<'.
        {L"<p>一<p>二</div></span>三<i>四<p>五</i> 1 < 2 <3", L"一|二三四|五 1 < 2 <3"},
        // Control characters (a zero among them) carry nothing; text goes on after them.
        {L"甲\x01乙&#1;丙\x7F丁\x1F戊", L"甲乙丙丁戊"},
        {L"", L""},
        {L"<br><p> </p>\u3000", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.html), c.shown) << WideToUtf8(c.html);
    // A zero inside the text (the table's strings end at one).
    const wchar_t withZero[] = L"甲\0乙<br>丙";
    EXPECT_EQ(Shown(std::wstring(withZero, std::size(withZero) - 1)), L"甲乙|丙");
}

TEST(ChapterHtml, ThousandsOfUnclosedTagsKeepTheText) {
    std::wstring html;
    for (int i = 0; i < 10000; ++i) html += L"<font color=red><span>";
    html += L"深处的字<br>下一段";
    EXPECT_EQ(Shown(html), L"深处的字|下一段");
}

TEST(ChapterHtml, ACharsetInThePageDoesNotChangeHowItIsRead) {
    EXPECT_EQ(Shown(L"<meta charset=\"gbk\"><meta http-equiv=\"Content-Type\" "
                    L"content=\"text/html; charset=big5\">中文\U0001F600"),
              L"中文\U0001F600");
}

}  // namespace
}  // namespace Korvane
