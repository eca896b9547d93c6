#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "ExportTestWorld.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "export/BookUuid.h"
#include "export/ZRExportEPUB.h"

namespace Korvane {
namespace {

using namespace exporttest;
namespace fs = std::filesystem;

// The EPUB unpacked by unzip into a fresh folder.
std::wstring Unpack(const std::wstring& epub) {
    const std::wstring dir = NewFolder("unpacked");
    std::string out;
    EXPECT_EQ(RunCommand("unzip -q " + Quote(U(epub)) + " -d " + Quote(U(dir)) + " 2>&1", &out), 0)
        << out;
    return dir;
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) {
        ++n;
    }
    return n;
}

// Every value of attribute `name` in the text, in order.
std::vector<std::string> Attributes(const std::string& text, const std::string& name) {
    std::vector<std::string> values;
    const std::regex pattern(" " + name + "=\"([^\"]*)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        values.push_back((*it)[1]);
    }
    return values;
}

std::vector<std::string> Numbered(const std::string& prefix, int from, int to,
                                  const std::string& suffix = "") {
    std::vector<std::string> values;
    for (int i = from; i <= to; ++i) values.push_back(prefix + std::to_string(i) + suffix);
    return values;
}

bool WorkFoldersLeft() {
    return !fs::is_empty(World().root + "/tmp");
}

struct Exported {
    std::wstring path;
    std::vector<MCChapterRecord> chapters;
};

Exported ExportBook(const std::string& site, const std::string& story, const std::wstring& folder,
                    int start = 0, IExportEPUB* listener = nullptr,
                    const std::atomic<int>* cancel = nullptr) {
    ZRExportEPUB exporter;
    std::wstring title, author, intro;
    MCBookDataBase::Instance().GetBookNameAuthorIntro(W(site), W(story), title, author, intro);
    if (title.empty()) {
        // What the shelf shows for a downloaded book whose row lacks it.
        const auto fixture = World().sites.Book(site, story);
        title = W(fixture.title);
        author = W(fixture.author);
    }
    exporter.SetBook(title, author, intro);
    exporter.SetListener(listener);
    exporter.LoadChapters(W(site), W(story), cancel);
    Exported result;
    result.path = exporter.Export(folder, start, cancel);
    result.chapters = exporter.GetChapters();
    return result;
}

// The checks every exported book passes: epubcheck finds nothing, the
// first entry is "mimetype" stored, the navigation and package documents
// agree on the identifier and list the pages in order.
void ExpectValidBook(const std::wstring& epub, const std::string& site, const std::string& story) {
    bool ok = false;
    const std::string report = EpubCheck(epub, &ok);
    EXPECT_TRUE(ok) << report;
    const std::vector<std::string> entries = ZipEntries(epub);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "mimetype 0");
    EXPECT_EQ(ZipEntry(epub, "mimetype"), "application/epub+zip");

    const std::wstring dir = Unpack(epub);
    const std::string ncx = ReadBytes(dir + L"OEBPS/toc.ncx");
    const std::string opf = ReadBytes(dir + L"OEBPS/content.opf");
    EXPECT_EQ(ncx.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(opf.substr(0, 3), "\xEF\xBB\xBF");
    const std::string id = U(BookUuidUrn(MakeBookKey(W(site), W(story))));
    EXPECT_NE(ncx.find("<meta name=\"dtb:uid\" content=\"" + id + "\"/>"), std::string::npos);
    EXPECT_NE(opf.find(">" + id + "</dc:identifier>"), std::string::npos);
    // playOrder runs 1..n.
    const std::vector<std::string> orders = Attributes(ncx, "playOrder");
    EXPECT_EQ(orders, Numbered("", 1, static_cast<int>(orders.size())));
    // The spine holds the cover page and then the navigation's pages.
    std::vector<std::string> pages = {"cover"};
    for (const std::string& src : Attributes(ncx, "src")) {
        if (src != "cover.html") pages.push_back("c" + src.substr(0, src.size() - 5));
    }
    EXPECT_EQ(Attributes(opf, "idref"), pages);
    EXPECT_FALSE(WorkFoldersLeft());
}

TEST(EpubExport, DownloadedGbkBookWithImages) {
    ASSERT_TRUE(DownloadFixtureBook("fxgbk", "1001"));
    const std::wstring folder = NewFolder("epub-gbk");
    const Exported book = ExportBook("fxgbk", "1001", folder);
    ASSERT_EQ(book.path, folder + W("天涯明月.epub"));
    ExpectValidBook(book.path, "fxgbk", "1001");

    const std::wstring dir = Unpack(book.path);
    const auto fixture = World().sites.Book("fxgbk", "1001");
    for (size_t i = 0; i < fixture.chapters.size(); ++i) {
        const std::string page = ReadBytes(dir + L"OEBPS/" + std::to_wstring(i) + L".html");
        EXPECT_NE(page.find("<h2 class=\"chapter-title\">" + fixture.chapters[i].name + "</h2>"),
                  std::string::npos);
        for (int p = 1; p <= 4; ++p) {
            EXPECT_NE(page.find("<p>这是《天涯明月》第" + std::to_string(i + 1) + "章的第" +
                                std::to_string(p) + "段，风吹过山岗，月光落在长街上。</p>"),
                      std::string::npos)
                << i << " " << p;
        }
    }
    // The three images that were stored are in the book and its manifest;
    // the one the site did not deliver is left out of the page.
    const std::string third = ReadBytes(dir + L"OEBPS/2.html");
    EXPECT_EQ(Attributes(third, "src"), Numbered("images/i", 1, 3, ".png"));
    const std::string opf = ReadBytes(dir + L"OEBPS/content.opf");
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(ReadBytes(dir + L"OEBPS/images/i" + std::to_wstring(n) + L".png"),
                  fixtures::FixtureSites::ImageBytes());
        EXPECT_NE(
            opf.find("href=\"images/i" + std::to_string(n) + ".png\" media-type=\"image/png\""),
            std::string::npos);
    }
}

TEST(EpubExport, DownloadedUtf8BookKeepsEveryCharacterAndEscapesNames) {
    ASSERT_TRUE(DownloadFixtureBook("fxutf", "2001"));
    const std::wstring folder = NewFolder("epub-utf");
    const Exported book = ExportBook("fxutf", "2001", folder);
    ASSERT_FALSE(book.path.empty());
    ExpectValidBook(book.path, "fxutf", "2001");
    const std::wstring dir = Unpack(book.path);
    const std::string ncx = ReadBytes(dir + L"OEBPS/toc.ncx");
    // A name with references is decoded and then escaped.
    EXPECT_NE(ncx.find("<text>第五章 &lt;i&gt;回声&lt;/i&gt; &amp; \"彼岸\"--&gt;</text>"),
              std::string::npos);
    const std::string fifth = ReadBytes(dir + L"OEBPS/4.html");
    EXPECT_NE(
        fifth.find("<title>第五章 &lt;i&gt;回声&lt;/i&gt; &amp; &quot;彼岸&quot;--&gt;</title>"),
        std::string::npos);
    EXPECT_NE(fifth.find("<p>这是《星河彼岸》第5章的第4段，风吹过山岗，月光落在长街上。</p>"),
              std::string::npos);
}

TEST(EpubExport, HandMadeBookWithEveryKindOfChapter) {
    std::string longText;
    for (int p = 0; p < 20000; ++p) {
        longText += "\u3000\u3000长章第" + std::to_string(p + 1) + "段，山高水长。<br />\r\n";
    }
    BookSpec spec;
    spec.siteId = "hand";
    spec.storyId = "epub1";
    spec.title = "刀&amp;剑 &lt;录&gt; &#x1F600;";
    spec.author = "某人&amp;他";
    spec.cover = JpegBytes();
    ASSERT_EQ(spec.cover.substr(0, 3), "\xFF\xD8\xFF");
    spec.chapters = {
        {"a", "第一章 &amp; &lt;开始&gt; &#x1F600; 한",
         "\u3000\u3000甲&amp;乙 &lt;丙&gt; &#x1F600; &#20320;<br />\u3000\u3000第二段"},
        {"b", "", "无名章的正文"},
        {"c",
         "第二章 只有图",
         "",
         true,
         {fixtures::FixtureSites::ImageBytes(), fixtures::FixtureSites::ImageBytes()}},
        {"d", "第三章 未下载", "", false},
        {"e", "第四章 长", longText},
        {"f", "第五章 外来的图",
         "<img src=\"/etc/passwd\"><img src=\"../other/p.png\"><img src=\"http://x.example/p.png\">"
         "<img src=\"evil.png\"><img src=\"cover.jpg\">正文<br />完"},
    };
    const std::wstring bookFolder = AddBook(spec);
    // A link in the book folder to a picture elsewhere is not a file of the book.
    const std::string outside = World().root + "/outside.png";
    WriteBytes(W(outside), fixtures::FixtureSites::ImageBytes());
    fs::create_symlink(outside, U(bookFolder) + "evil.png");

    const std::wstring folder = NewFolder("epub-hand");
    const Exported book = ExportBook("hand", "epub1", folder);
    ASSERT_EQ(book.path, folder + W("刀&amp;剑 &lt;录&gt; &#x1F600;.epub"));
    ExpectValidBook(book.path, "hand", "epub1");
    const std::wstring dir = Unpack(book.path);

    const std::string ncx = ReadBytes(dir + L"OEBPS/toc.ncx");
    EXPECT_NE(ncx.find("<text>刀&amp;剑 &lt;录&gt; \xF0\x9F\x98\x80</text>"), std::string::npos);
    // The nameless chapter has no page; the numbers go on without a gap.
    EXPECT_EQ(Attributes(ncx, "src"),
              (std::vector<std::string>{"0.html", "2.html", "3.html", "4.html", "5.html"}));
    EXPECT_FALSE(fs::exists(U(dir) + "OEBPS/1.html"));

    const std::string first = ReadBytes(dir + L"OEBPS/0.html");
    EXPECT_NE(first.find("<p>甲&amp;乙 &lt;丙&gt; \xF0\x9F\x98\x80 你</p>\n<p>第二段</p>"),
              std::string::npos);
    // Characters outside code page 936 stay, from references and from the name itself.
    EXPECT_NE(first.find("<title>第一章 &amp; &lt;开始&gt; \xF0\x9F\x98\x80 한</title>"),
              std::string::npos);
    EXPECT_NE(ncx.find("<text>第一章 &amp; &lt;开始&gt; \xF0\x9F\x98\x80 한</text>"),
              std::string::npos);
    EXPECT_EQ(Attributes(ReadBytes(dir + L"OEBPS/2.html"), "src"),
              (std::vector<std::string>{"images/i1.png", "images/i2.png"}));
    const std::string fourth = ReadBytes(dir + L"OEBPS/4.html");
    EXPECT_EQ(Count(fourth, "<p>长章第"), 20000);
    EXPECT_NE(fourth.find("<p>长章第20000段，山高水长。</p>"), std::string::npos);
    // Only a plain file of the book folder is taken.
    const std::string fifth = ReadBytes(dir + L"OEBPS/5.html");
    EXPECT_EQ(Attributes(fifth, "src"), std::vector<std::string>{"images/i3.jpg"});
    EXPECT_NE(fifth.find("<p>正文</p>\n<p>完</p>"), std::string::npos);
    std::string list;
    RunCommand("unzip -Z1 " + Quote(U(book.path)), &list);
    EXPECT_EQ(list.find("passwd"), std::string::npos);

    const std::string opf = ReadBytes(dir + L"OEBPS/content.opf");
    EXPECT_NE(opf.find("<item id=\"cover-image\" href=\"cover.jpg\" media-type=\"image/jpeg\"/>"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(dir + L"OEBPS/cover.jpg"), spec.cover);
    EXPECT_NE(opf.find("<dc:title>刀&amp;剑 &lt;录&gt; \xF0\x9F\x98\x80</dc:title>"),
              std::string::npos);
}

TEST(EpubExport, StartIndexFiveGivesPagesFiveToNine) {
    BookSpec spec;
    spec.siteId = "hand";
    spec.storyId = "epub10";
    spec.title = "十章";
    spec.author = "某人";
    for (int i = 0; i < 10; ++i) {
        spec.chapters.push_back({"k" + std::to_string(i), "第" + std::to_string(i + 1) + "章",
                                 "正文" + std::to_string(i + 1)});
    }
    AddBook(spec);
    const Exported book = ExportBook("hand", "epub10", NewFolder("epub-start"), 5);
    ASSERT_FALSE(book.path.empty());
    ExpectValidBook(book.path, "hand", "epub10");
    const std::wstring dir = Unpack(book.path);
    const std::string ncx = ReadBytes(dir + L"OEBPS/toc.ncx");
    EXPECT_EQ(Attributes(ncx, "id"), Numbered("navpoint-", 1, 5));
    EXPECT_EQ(Attributes(ncx, "src"), Numbered("", 5, 9, ".html"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(fs::exists(U(dir) + "OEBPS/" + std::to_string(i) + ".html"), i >= 5) << i;
    }
    // A book with no page left (start past the end) still has a navigation
    // entry: the cover page.
    const Exported empty = ExportBook("hand", "epub10", NewFolder("epub-none"), 10);
    ASSERT_FALSE(empty.path.empty());
    ExpectValidBook(empty.path, "hand", "epub10");
    // The same book always has the same identifier.
    EXPECT_EQ(ReadBytes(Unpack(empty.path) + L"OEBPS/content.opf")
                      .find(U(BookUuidUrn(MakeBookKey(L"hand", L"epub10")))) != std::string::npos,
              true);
}

class CancelAt : public IExportEPUB {
public:
    void OnExportProgress(ZRExportEPUB*, int done, int, const std::wstring&) override {
        if (done == at) *cancel = 1;
    }
    int at = 0;
    std::atomic<int>* cancel = nullptr;
};

// Cancelled while the pages are being compressed into the hidden partial
// file (the moment that file appears): the export stops there and leaves
// nothing behind.
TEST(EpubExport, CancelWhileZippingLeavesNothing) {
    BookSpec spec;
    spec.siteId = "hand";
    spec.storyId = "epubzip";
    spec.title = "压缩中";
    spec.author = "某人";
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "<p>第" + std::to_string(i) + "段，风起云涌，天地变色。</p>";
    for (int i = 0; i < 600; ++i) {
        spec.chapters.push_back(
            {"z" + std::to_string(i), "第" + std::to_string(i + 1) + "章", text});
    }
    AddBook(spec);
    const std::wstring folder = NewFolder("epub-cancel-zip");

    std::atomic<int> cancel{0};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            for (const auto& entry : fs::directory_iterator(U(folder))) {
                if (entry.path().string().find(".epub.part") != std::string::npos) cancel = 1;
            }
            if (cancel) return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const Exported book = ExportBook("hand", "epubzip", folder, 0, nullptr, &cancel);
    done = true;
    watcher.join();
    EXPECT_EQ(cancel.load(), 1) << "the partial file never showed";
    EXPECT_EQ(book.path, L"");
    EXPECT_TRUE(fs::is_empty(U(folder)));
    EXPECT_FALSE(WorkFoldersLeft());
}

TEST(EpubExport, TheExportFolderKeepsEverythingButTheResult) {
    BookSpec spec;
    spec.siteId = "hand";
    spec.storyId = "epub3";
    spec.title = "三章";
    spec.author = "某人";
    spec.cover = fixtures::FixtureSites::ImageBytes();  // a PNG stored as cover.jpg
    for (int i = 0; i < 3; ++i) {
        spec.chapters.push_back(
            {"k" + std::to_string(i), "第" + std::to_string(i + 1) + "章", "正文"});
    }
    AddBook(spec);

    // The user's own files of the names an EPUB uses inside.
    const std::wstring folder = NewFolder("epub-user-files");
    WriteBytes(folder + L"mimetype", "mine");
    fs::create_directories(U(folder) + "OEBPS");
    fs::create_directories(U(folder) + "META-INF");
    WriteBytes(folder + L"OEBPS/content.opf", "my opf");
    WriteBytes(folder + L"META-INF/container.xml", "my container");
    WriteBytes(folder + W("三章.epub"), "earlier export");
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(U(folder))) {
            names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = listing();

    // Cancelled in the middle: nothing changes.
    std::atomic<int> cancel{0};
    CancelAt listener;
    listener.at = 2;
    listener.cancel = &cancel;
    EXPECT_EQ(ExportBook("hand", "epub3", folder, 0, &listener, &cancel).path, L"");
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(ReadBytes(folder + W("三章.epub")), "earlier export");
    EXPECT_FALSE(WorkFoldersLeft());

    // Finished: only the result is new. The file of the title's name is not
    // this book's export, so the book's file takes the site name.
    const Exported book = ExportBook("hand", "epub3", folder);
    ASSERT_EQ(book.path, folder + W("三章（手工书站）.epub"));
    auto after = before;
    after.push_back(U(book.path));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(listing(), after);
    EXPECT_EQ(ReadBytes(folder + W("三章.epub")), "earlier export");
    // Exported again, it replaces its own file.
    EXPECT_EQ(ExportBook("hand", "epub3", folder).path, book.path);
    EXPECT_EQ(listing(), after);
    EXPECT_EQ(ReadBytes(folder + L"mimetype"), "mine");
    EXPECT_EQ(ReadBytes(folder + L"OEBPS/content.opf"), "my opf");
    EXPECT_EQ(ReadBytes(folder + L"META-INF/container.xml"), "my container");
    ExpectValidBook(book.path, "hand", "epub3");
    // The cover goes in under the type its bytes have.
    const std::wstring dir = Unpack(book.path);
    EXPECT_NE(ReadBytes(dir + L"OEBPS/content.opf")
                  .find("<item id=\"cover-image\" href=\"cover.png\" media-type=\"image/png\"/>"),
              std::string::npos);
    EXPECT_NE(ReadBytes(dir + L"OEBPS/cover.html").find("<img src=\"cover.png\""),
              std::string::npos);

    // A folder that cannot hold files fails without a path.
    const std::wstring file = folder + L"plain";
    WriteBytes(file, "x");
    EXPECT_EQ(ExportBook("hand", "epub3", file + L"/sub").path, L"");
    EXPECT_EQ(ExportBook("hand", "epub3", L"").path, L"");
    EXPECT_FALSE(WorkFoldersLeft());
}

TEST(EpubExport, TwoThousandChapterBook) {
    ASSERT_TRUE(DownloadFixtureBook("fxgbk", "1002"));
    const Exported book = ExportBook("fxgbk", "1002", NewFolder("epub-2000"));
    ASSERT_FALSE(book.path.empty());
    ExpectValidBook(book.path, "fxgbk", "1002");
    const std::wstring dir = Unpack(book.path);
    EXPECT_EQ(Attributes(ReadBytes(dir + L"OEBPS/toc.ncx"), "src").size(), 2000u);
    EXPECT_NE(ReadBytes(dir + L"OEBPS/1999.html").find("<p>这是《长河落日》第2000章的第24段"),
              std::string::npos);
}

TEST(EpubExport, MarkupReadsAsParagraphsWithoutATag) {
    BookSpec spec;
    spec.siteId = "hand";
    spec.storyId = "epubmarkup";
    spec.title = "标记";
    spec.author = "某人";
    spec.chapters = {
        {"m1", "第一章",
         "<p class=\"txt\">\u3000\u3000他<i>轻声</i>说：<b>走</b>。</p><p "
         "class=\"txt\">第二段<br/>第三段"
         "<br class=\"x\">第四段</p><center>居中</center><h3 style=\"x\">小标题</h3>"
         "<table border=1><tr><td>力量</td><td>9</td></tr><tr><td>敏捷</td><td>7</td></tr></table>"
         "<font color=red>红<span class=a>字</font></span><div>&nbsp;&nbsp;&nbsp;&nbsp;末段"}};
    AddBook(spec);
    const Exported book = ExportBook("hand", "epubmarkup", NewFolder("epub-markup"));
    ASSERT_FALSE(book.path.empty());
    ExpectValidBook(book.path, "hand", "epubmarkup");
    const std::string page = ReadBytes(Unpack(book.path) + L"OEBPS/0.html");
    const size_t start = page.find("<p>他轻声说：走。</p>");
    ASSERT_NE(start, std::string::npos) << page;
    const std::string expected =
        "<p>他轻声说：走。</p>\n<p>第二段</p>\n<p>第三段</p>\n<p>第四段</p>\n<p>居中</p>\n"
        "<p>小标题</p>\n<p>力量 9</p>\n<p>敏捷 7</p>\n<p>红字</p>\n<p>末段</p>\n";
    EXPECT_EQ(page.substr(start, expected.size()), expected);
    for (const char* tag : {"&lt;", "class=\"txt\"", "class=\"x\"", "<i>", "<b>", "<h3", "<center",
                            "<table", "<td", "<font", "<span", "<br"}) {
        EXPECT_EQ(page.find(tag), std::string::npos) << tag;
    }
}

TEST(EpubExport, ALongTitleIsShortenedToFitTheFileSystem) {
    // 91 letters of three UTF-8 bytes and one of four at the limit.
    std::string title;
    for (int i = 0; i < 83; ++i) title += "长";
    title += "\U0001F600";
    for (int i = 0; i < 8; ++i) title += "长";
    BookSpec spec;
    spec.siteId = "hand";
    spec.storyId = "epublong";
    spec.title = title;
    spec.author = "某人";
    spec.chapters = {{"l1", "第一章", "正文"}};
    AddBook(spec);
    const std::wstring folder = NewFolder("epub-long");
    const Exported book = ExportBook("hand", "epublong", folder);
    ASSERT_FALSE(book.path.empty());
    const std::string name = U(book.path.substr(folder.size()));
    EXPECT_LE(name.size(), 255u);
    // 83 letters take 249 bytes; the emoji's four would pass 255 with ".epub".
    std::string expected;
    for (int i = 0; i < 83; ++i) expected += "长";
    EXPECT_EQ(name, expected + ".epub");
    ExpectValidBook(book.path, "hand", "epublong");
    EXPECT_NE(ReadBytes(Unpack(book.path) + L"OEBPS/content.opf").find("<dc:title>" + title),
              std::string::npos);
}

TEST(EpubExport, LeftoversOfAKilledExportGoWithTheNext) {
    BookSpec spec;
    spec.siteId = "hand";
    spec.storyId = "epubleft";
    spec.title = "残留";
    spec.author = "某人";
    spec.chapters = {{"k1", "第一章", "正文"}};
    AddBook(spec);
    const std::wstring folder = NewFolder("epub-leftovers");
    // What a killed export leaves: its partial file and its work folder,
    // written to an hour ago.
    const std::string partial = U(folder) + ".0f8fad5b-d9cb-469f-a165-70867728950e.epub.part";
    const std::string work = World().root + "/tmp/tomel-epub-7c9e6679-7425-40de-944b-e07fc1f90ae7";
    WriteBytes(W(partial), "PK half an archive");
    fs::create_directories(work + "/OEBPS");
    WriteBytes(W(work + "/OEBPS/0.html"), "<p>x</p>");
    fs::permissions(work, fs::perms::owner_all, fs::perm_options::replace);  // as it is made
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(partial, hourAgo);
    fs::last_write_time(work, hourAgo);
    // A file of the user's with a similar name stays.
    WriteBytes(folder + L".mine.epub.part", "mine");

    const Exported book = ExportBook("hand", "epubleft", folder);
    ASSERT_FALSE(book.path.empty());
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(ReadBytes(folder + L".mine.epub.part"), "mine");
    ExpectValidBook(book.path, "hand", "epubleft");
}

}  // namespace
}  // namespace Korvane
