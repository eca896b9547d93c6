#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "ExportTestWorld.h"
#include "export/ZRExportText.h"

namespace Korvane {
namespace {

using namespace exporttest;

const std::string kBlanks(11, ' ');

std::string Notice() {
    return "   提示：您下载的当前小说源上的本章节内容可能是图片，无法导出成TXT格式。"
           "请在电脑上使用Vellora（官网：https://www.example.com）"
           "客户端阅读本章节或者将小说导出为EPUB格式！";
}

// The file decoded by iconv, an outside decoder.
std::string DecodedAsUtf8(const std::wstring& path, const std::string& encoding = "GB18030") {
    std::string out;
    if (RunCommand("iconv -f " + encoding + " -t UTF-8 " + Quote(U(path)), &out) != 0) {
        return "<iconv failed>";
    }
    return out;
}

const std::string kIndent = "\u3000\u3000";

class Progress : public IExportText {
public:
    void OnExportProgress(ZRExportText*, int done, int total, const std::wstring& name) override {
        steps.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + U(name));
        if (cancelAt && done == cancelAt) *cancel = 1;
    }
    std::vector<std::string> steps;
    int cancelAt = 0;
    std::atomic<int>* cancel = nullptr;
};

std::wstring ExportText(const std::string& story, const std::string& title,
                        const std::wstring& folder) {
    ZRExportText exporter;
    exporter.SetBook(W(title), L"", L"");
    exporter.LoadChapters(L"hand", W(story), nullptr);
    return exporter.Export(folder, 0, nullptr);
}

BookSpec SmallBook() {
    BookSpec book;
    book.siteId = "hand";
    book.storyId = "txt1";
    book.title = "刀/剑:录?";
    book.author = "某人";
    book.intro = "<p>第一行</p><p>第二行&amp;</p>";
    book.chapters = {
        {"c1", "第一章 开始", "\u3000\u3000第一段。<br />\u3000\u3000第二段&#20320;。"},
        {"c2", "", "无名的内容"},
        {"c3", "第三章 图", "\u3000\u3000看图。", true, {fixtures::FixtureSites::ImageBytes()}},
        {"c4", "第四章 未下载", "", false},
        {"c5", "第五章 한", "<p>甲</p><p>乙</p>"},
    };
    return book;
}

TEST(TextExport, WritesTheTemplateLayoutInGb18030) {
    AddBook(SmallBook());
    ZRExportText exporter;
    exporter.SetBook(W("刀/剑:录?"), W("某人"), W("<p>第一行</p><p>第二行&amp;</p>"));
    exporter.LoadChapters(L"hand", L"txt1", nullptr);
    ASSERT_EQ(exporter.GetChapters().size(), 5u);
    EXPECT_TRUE(exporter.GetChapters()[0].ContentFound);
    EXPECT_TRUE(exporter.GetChapters()[2].ContentFound);
    EXPECT_FALSE(exporter.GetChapters()[3].ContentFound);

    const std::wstring folder = NewFolder("text-layout");
    const std::wstring path = exporter.Export(folder, 0, nullptr);
    // The unsafe characters of the title become blanks.
    EXPECT_EQ(path, folder + W("刀 剑 录 .txt"));
    const std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const std::string text = DecodedAsUtf8(path);
    const size_t date = text.find("更新日期:");
    ASSERT_NE(date, std::string::npos);
    const std::string now = text.substr(date + std::string("更新日期:").size(), 19);
    EXPECT_TRUE(now[4] == '-' && now[7] == '-' && now[10] == ' ' && now[13] == ':') << now;

    const std::string expected =
        "\r\n\r\n《刀/剑:录?》\r\n\r\n更新日期:" + now + "\r\n\r\n作者:某人\r\n\r\n简介:\r\n" +
        kIndent + "第一行\r\n" + kIndent + "第二行&\r\n" + kBlanks + "\r\n" +
        // A br tag ends a paragraph; the numeric reference becomes its character.
        "\r\n\r\n第一章 开始\r\n\r\n" + kIndent + "第一段。\r\n" + kIndent + "第二段你。\r\n" +
        kBlanks + "\r\n" +
        // No block for the nameless chapter; the text of the chapter with a
        // picture, and the notice for the one without a cache page.
        "\r\n\r\n第三章 图\r\n\r\n" + kIndent + "看图。\r\n" + kBlanks + "\r\n" +
        "\r\n\r\n第四章 未下载\r\n\r\n" + Notice() + "\r\n" + kBlanks + "\r\n" +
        // A line a paragraph; "한" has no GBK form but a GB18030 one.
        "\r\n\r\n第五章 한\r\n\r\n" + kIndent + "甲\r\n" + kIndent + "乙\r\n" + kBlanks + "\r\n";
    EXPECT_EQ(text, expected);
    // Characters of code page 936 keep its bytes, so GBK readers read them.
    EXPECT_NE(bytes.find("\xB5\xDA\xD2\xBB\xD5\xC2 \xBF\xAA\xCA\xBC"),
              std::string::npos);  // 第一章 开始
}

TEST(TextExport, PicturesLeaveTheTextAndTheNoticeStandsForNoText) {
    const std::vector<std::string> pictures(3, fixtures::FixtureSites::ImageBytes());
    const struct {
        const char* name;
        const char* html;
        std::string content;
    } cases[] = {
        {"四段三图",
         "<p>\u3000\u3000第一段。</p><div><img src=\"http://images.example/a.jpg\"></div>"
         "<p>\u3000\u3000第二段。</p><p>\u3000\u3000第三段。</p><p>第四段。</p>",
         kIndent + "第一段。\r\n" + kIndent + "第二段。\r\n" + kIndent + "第三段。\r\n" + kIndent +
             "第四段。"},
        {"只有图", "", Notice()},
        {"图和空行", "\u3000\u3000<br />\r\n<p> </p>", Notice()},
    };
    BookSpec book;
    book.siteId = "hand";
    book.storyId = "txtpictures";
    book.title = "图文";
    for (const auto& c : cases) {
        book.chapters.push_back(
            {"p" + std::to_string(book.chapters.size()), c.name, c.html, true, pictures});
    }
    AddBook(book);
    const std::string text =
        DecodedAsUtf8(ExportText("txtpictures", "图文", NewFolder("text-pictures")));
    for (const auto& c : cases) {
        EXPECT_NE(text.find(std::string("\r\n\r\n") + c.name + "\r\n\r\n" + c.content + "\r\n" +
                            kBlanks + "\r\n"),
                  std::string::npos)
            << c.name << "\n"
            << text;
    }
}

TEST(TextExport, StartIndexAndProgress) {
    BookSpec book;
    book.siteId = "hand";
    book.storyId = "txt10";
    book.title = "十章";
    for (int i = 0; i < 10; ++i) {
        book.chapters.push_back({"k" + std::to_string(i), "第" + std::to_string(i + 1) + "章",
                                 "正文" + std::to_string(i + 1)});
    }
    AddBook(book);
    ZRExportText exporter;
    exporter.SetBook(L"十章", L"", L"");
    Progress progress;
    exporter.SetListener(&progress);
    exporter.LoadChapters(L"hand", L"txt10", nullptr);
    const std::wstring path = exporter.Export(NewFolder("text-start"), 3, nullptr);
    ASSERT_FALSE(path.empty());
    std::vector<std::string> expected;
    for (int i = 4; i <= 10; ++i) {
        expected.push_back(std::to_string(i) + "/10 第" + std::to_string(i) + "章");
    }
    EXPECT_EQ(progress.steps, expected);
    const std::string text = DecodedAsUtf8(path);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(text.find("\r\n\r\n第" + std::to_string(i) + "章\r\n\r\n" + kIndent + "正文" +
                            std::to_string(i)) != std::string::npos,
                  i >= 4)
            << i;
    }
}

TEST(TextExport, CancelAndFailureLeaveNoFile) {
    AddBook(SmallBook());
    const std::wstring folder = NewFolder("text-cancel");
    const std::wstring path = folder + W("刀 剑 录 .txt");
    WriteBytes(path, "earlier export");

    ZRExportText exporter;
    exporter.SetBook(W("刀/剑:录?"), L"", L"");
    std::atomic<int> cancel{0};
    Progress progress;
    progress.cancelAt = 3;
    progress.cancel = &cancel;
    exporter.SetListener(&progress);
    exporter.LoadChapters(L"hand", L"txt1", &cancel);
    EXPECT_EQ(exporter.Export(folder, 0, &cancel), L"");
    EXPECT_EQ(progress.steps.size(), 3u);
    EXPECT_EQ(ReadBytes(path), "earlier export");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(U(folder)), {}), 1);

    // A folder that cannot hold files: a path below a plain file.
    exporter.SetListener(nullptr);
    cancel = 0;
    const std::wstring file = folder + L"plain";
    WriteBytes(file, "x");
    EXPECT_EQ(exporter.Export(file + L"/sub", 0, &cancel), L"");
    EXPECT_EQ(exporter.Export(L"", 0, &cancel), L"");
}

TEST(TextExport, MarkupReadsAsParagraphsWithoutATag) {
    BookSpec book;
    book.siteId = "hand";
    book.storyId = "txtmarkup";
    book.title = "标记";
    book.chapters = {
        {"m1", "第一章",
         "<p class=\"txt\">\u3000\u3000他<i>轻声</i>说。</p><p class=\"txt\">第二段<br/>第三段"
         "<br class=\"x\">第四段</p><center>居中</center><h3>小标题</h3>"
         "<table><tr><td>力量</td><td>9</td></tr><tr><td>敏捷</td><td>7</td></tr></table>"}};
    AddBook(book);
    const std::wstring path = ExportText("txtmarkup", "标记", NewFolder("text-markup"));
    ASSERT_FALSE(path.empty());
    const std::string text = DecodedAsUtf8(path);
    const std::string expected = "\r\n\r\n第一章\r\n\r\n" + kIndent + "他轻声说。\r\n" + kIndent +
                                 "第二段\r\n" + kIndent + "第三段\r\n" + kIndent + "第四段\r\n" +
                                 kIndent + "居中\r\n" + kIndent + "小标题\r\n" + kIndent +
                                 "力量 9\r\n" + kIndent + "敏捷 7\r\n" + kBlanks + "\r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
}

TEST(TextExport, EveryCharacterSurvivesInGb18030) {
    // Hangul, an emoji outside the BMP, the euro sign, a rare CJK letter
    // outside GBK, and plain GBK text (as references: the cache page itself
    // is kept in code page 936).
    const std::string content = "한글 \U0001F600 € \U00020BB7 中文";
    BookSpec book;
    book.siteId = "hand";
    book.storyId = "txtgb";
    book.title = "字符";
    book.chapters = {
        {"g1", "第一章 \U0001F600", "<p>&#xD55C;&#xAE00; &#x1F600; € &#x20BB7; 中文</p>"}};
    AddBook(book);
    const std::wstring path = ExportText("txtgb", "字符", NewFolder("text-gb18030"));
    ASSERT_FALSE(path.empty());
    const std::string text = DecodedAsUtf8(path);
    EXPECT_NE(text.find("第一章 \U0001F600\r\n\r\n" + kIndent + content + "\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find('_'), std::string::npos);
    // The same bytes back from an outside encoder.
    std::string again;
    ASSERT_EQ(RunCommand("iconv -f GB18030 -t UTF-8 " + Quote(U(path)) +
                             " | iconv -f UTF-8 -t GB18030 | cmp - " + Quote(U(path)),
                         &again),
              0)
        << again;
}

TEST(TextExport, ALongTitleIsShortenedToFitTheFileSystem) {
    // 100 letters of three UTF-8 bytes: 300 bytes, more than a name may hold.
    std::string title;
    for (int i = 0; i < 100; ++i) title += "长";
    BookSpec book;
    book.siteId = "hand";
    book.storyId = "txtlong";
    book.title = title;
    book.chapters = {{"l1", "第一章", "正文"}};
    AddBook(book);
    const std::wstring folder = NewFolder("text-long");
    const std::wstring path = ExportText("txtlong", title, folder);
    ASSERT_FALSE(path.empty());
    const std::string name = U(path.substr(folder.size()));
    EXPECT_LE(name.size(), 255u);
    // 83 whole letters and the extension.
    std::string expected;
    for (int i = 0; i < 83; ++i) expected += "长";
    EXPECT_EQ(name, expected + ".txt");
    EXPECT_NE(DecodedAsUtf8(path).find("《" + title + "》"), std::string::npos);
}

TEST(TextExport, BooksOfOneTitleKeepTheirOwnFiles) {
    auto addBook = [](const std::string& story, const std::string& text) {
        BookSpec book;
        book.siteId = "hand";
        book.storyId = story;
        book.title = "同名";
        book.chapters = {{"s1", "第一章", text}};
        AddBook(book);
    };
    addBook("same1", "甲书正文");
    addBook("same2", "乙书正文");
    addBook("same3", "丙书正文");
    const std::wstring folder = NewFolder("text-same");
    const std::wstring first = ExportText("same1", "同名", folder);
    const std::wstring second = ExportText("same2", "同名", folder);
    const std::wstring third = ExportText("same3", "同名", folder);
    // The site name tells the second apart, then a number.
    EXPECT_EQ(first, folder + W("同名.txt"));
    EXPECT_EQ(second, folder + W("同名（手工书站）.txt"));
    EXPECT_EQ(third, folder + W("同名（手工书站 2）.txt"));
    EXPECT_NE(DecodedAsUtf8(first).find("甲书正文"), std::string::npos);
    EXPECT_NE(DecodedAsUtf8(second).find("乙书正文"), std::string::npos);

    // Exported again, each book replaces its own file.
    WriteBytes(first, "stale");
    WriteBytes(second, "stale");
    EXPECT_EQ(ExportText("same2", "同名", folder), second);
    EXPECT_EQ(ExportText("same1", "同名", folder), first);
    EXPECT_NE(DecodedAsUtf8(first).find("甲书正文"), std::string::npos);
    EXPECT_NE(DecodedAsUtf8(second).find("乙书正文"), std::string::npos);
    EXPECT_NE(DecodedAsUtf8(third).find("丙书正文"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(U(folder)), {}), 3);
}

}  // namespace
}  // namespace Korvane
