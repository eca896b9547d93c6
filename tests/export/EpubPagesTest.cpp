#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "ExportTestWorld.h"
#include "export/BookUuid.h"
#include "export/EpubPages.h"
#include "export/XmlFunctions.h"

namespace Korvane {
namespace {

using exporttest::Quote;
using exporttest::RunCommand;
using exporttest::U;

TEST(EpubPages, ImageSourcesAreTakenOnlyAsPlainFilesOfTheBookFolder) {
    const std::wstring book = L"/data/Book/ABC/";
    struct Case {
        std::wstring src;
        std::wstring name;
    };
    const Case cases[] = {
        {L"p1.png", L"p1.png"},
        {L"0123456789ABCDEF0123456789ABCDEF", L"0123456789ABCDEF0123456789ABCDEF"},
        {book + L"0123456789ABCDEF", L"0123456789ABCDEF"},  // as the site engine stores them
        {L"", L""},
        {L".", L""},
        {L"..", L""},
        {L"../ABD/p1.png", L""},
        {L"img/p1.png", L""},
        {L"/etc/passwd", L""},
        {L"/data/Book/ABD/p1.png", L""},
        {L"/data/Book/ABC/../ABD/p1.png", L""},
        {L"/data/Book/ABC/img/p1.png", L""},
        {book, L""},
        {L"http://site.example/p1.png", L""},
        {L"file:///data/Book/ABC/p1.png", L""},
        {L"C:p1.png", L""},
        {L"a\\b.png", L""},
        {L"..\\p1.png", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(BookImageName(c.src, book), c.name) << U(c.src);
}

TEST(EpubPages, ImageKindFollowsTheBytesNotTheName) {
    EXPECT_EQ(SniffImageKind("\xFF\xD8\xFF\xE0....").mediaType, L"image/jpeg");
    EXPECT_EQ(SniffImageKind(std::string("\x89PNG\r\n\x1A\n\0\0", 10)).extension, L".png");
    EXPECT_EQ(SniffImageKind("GIF89a...").mediaType, L"image/gif");
    EXPECT_EQ(SniffImageKind("<svg xmlns=").mediaType, L"");
    EXPECT_EQ(SniffImageKind("").mediaType, L"");
}

TEST(EpubPages, ChapterBodyIsEscapedParagraphsAndImagesInOrder) {
    std::vector<std::wstring> asked;
    const std::wstring body = BuildChapterBody(
        L"<p class=\"c\">前言&amp;&lt;i&gt;</p><div align=\"center\"><img src=\"keep.png\"></div>"
        L"中<i>间</i><IMG src=\"drop\" /><h3>后记&#x1F600;</h3>x\x01y<imgx>",
        [&](const std::wstring& src) {
            asked.push_back(src);
            return src == L"keep.png" ? std::wstring(L"images/i1.png") : std::wstring();
        });
    EXPECT_EQ(body,
              L"<p>前言&amp;&lt;i&gt;</p>\n"
              L"<div class=\"illus\"><img src=\"images/i1.png\" alt=\"\" /></div>\n"
              L"<p>中间</p>\n<p>后记\U0001F600</p>\n<p>xy</p>\n");
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"keep.png", L"drop"}));
}

TEST(EpubPages, NamesHaveTheirReferencesDecoded) {
    EXPECT_EQ(DecodeNameEntities(L"第五章 &lt;i&gt;回声&lt;/i&gt; &amp; &#x1F600;"),
              L"第五章 <i>回声</i> & \U0001F600");
}

TEST(BookUuid, NameBasedVersion5FromTheBookKey) {
    const std::wstring a = BookUuidUrn(L"0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(a, BookUuidUrn(L"0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_NE(a, BookUuidUrn(L"0123456789ABCDEF0123456789ABCDEE"));
    // Python's uuid module gives the same identifier.
    std::string expected;
    ASSERT_EQ(RunCommand(
                  "python3 -c " + Quote("import uuid; print('urn:uuid:' + str(uuid.uuid5(uuid.UUID("
                                        "'7a5cbb76-c454-42fe-88a0-f62f06df14e1'), "
                                        "'0123456789ABCDEF0123456789ABCDEF')), end='')"),
                  &expected),
              0);
    EXPECT_EQ(U(a), expected);
}

TEST(XmlFunctions, ElementsAreFoundAddedAndFilled) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<package><metadata/><manifest/></package>"), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(FindChildElement(L"package", L"spine", doc), nullptr);
    EXPECT_EQ(FindChildElement(L"ncx", L"manifest", doc), nullptr);
    tinyxml2::XMLElement* manifest = FindChildElement(L"package", L"manifest", doc);
    ASSERT_NE(manifest, nullptr);
    tinyxml2::XMLElement* item = AddChildElement(L"item", manifest, doc);
    SetElementAttribute(L"id", L"old", item);
    SetElementAttribute(L"id", L"c5", item);
    SetElementAttribute(L"title", L"a\"<&>\x02星\U0001F600", item);
    AppendXmlText(L"<i>回声</i> & \x01\U0001F600", AddChildElement(L"text", item, doc));
    AddChildElement(L"top", nullptr, doc);
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    EXPECT_EQ(std::string(printer.CStr()),
              "<package><metadata/><manifest><item id=\"c5\" "
              "title=\"a&quot;&lt;&amp;&gt;星\xF0\x9F\x98\x80\"><text>&lt;i&gt;回声&lt;/i&gt; "
              "&amp; \xF0\x9F\x98\x80</text></item></manifest></package><top/>");
}

TEST(XmlFunctions, EscapeKeepsApostrophesAndDropsWhatXmlCannotCarry) {
    const std::wstring forbidden = {L'a', 0x01, 0x0B, 0xFFFE, 0xFFFF, static_cast<wchar_t>(0xD800),
                                    L'b'};
    EXPECT_EQ(XmlEscape(L"<a href=\"x\">Tom & 'Jerry'</a>"),
              L"&lt;a href=&quot;x&quot;&gt;Tom &amp; 'Jerry'&lt;/a&gt;");
    EXPECT_EQ(XmlEscape(forbidden), L"ab");
    EXPECT_EQ(XmlEscape(L"\t\n\r星\U0001F600"), L"\t\n\r星\U0001F600");
}

}  // namespace
}  // namespace Korvane
