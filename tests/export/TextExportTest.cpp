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

// The file decoded by iconv, an outside GBK decoder.
std::string GbkAsUtf8(const std::wstring& path) {
    std::string out;
    if (RunCommand("iconv -f GBK -t UTF-8 " + Quote(U(path)), &out) != 0) return "<iconv failed>";
    return out;
}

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

TEST(TextExport, WritesTheTemplateLayoutInCodePage936) {
    AddBook(SmallBook());
    ZRExportText exporter;
    exporter.Title = W("刀/剑:录?");
    exporter.Author = W("某人");
    exporter.Intro = W("<p>第一行</p><p>第二行&amp;</p>");
    exporter.LoadChapters(L"hand", L"txt1", nullptr);
    ASSERT_EQ(exporter.Chapters.size(), 5u);
    EXPECT_TRUE(exporter.Chapters[0].ContentFound);
    EXPECT_TRUE(exporter.Chapters[2].ContentFound);  // found, but no text for an image chapter
    EXPECT_TRUE(exporter.Chapters[2].ChapterContent.empty());
    EXPECT_FALSE(exporter.Chapters[3].ContentFound);

    const std::wstring folder = NewFolder("text-layout");
    const std::wstring path = exporter.Export(folder, 0, nullptr);
    // The unsafe characters of the title become blanks.
    EXPECT_EQ(path, folder + W("刀 剑 录 .txt"));
    const std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const std::string text = GbkAsUtf8(path);
    const size_t date = text.find("更新日期:");
    ASSERT_NE(date, std::string::npos);
    const std::string now = text.substr(date + std::string("更新日期:").size(), 19);
    EXPECT_TRUE(now[4] == '-' && now[7] == '-' && now[10] == ' ' && now[13] == ':') << now;

    const std::string expected =
        "\r\n\r\n《刀/剑:录?》\r\n\r\n更新日期:" + now +
        "\r\n\r\n作者:某人\r\n\r\n简介:\r\n第一行\r\n第二行&\r\n" + kBlanks + "\r\n" +
        // A br tag becomes CR LF; the numeric reference its character.
        "\r\n\r\n第一章 开始\r\n\r\n  第一段。\r\n\u3000\u3000第二段你。\r\n" + kBlanks + "\r\n" +
        // No block for the nameless chapter; the notice for the image chapter
        // and for the one without a cache page.
        "\r\n\r\n第三章 图\r\n\r\n" + Notice() + "\r\n" + kBlanks + "\r\n" +
        "\r\n\r\n第四章 未下载\r\n\r\n" + Notice() + "\r\n" + kBlanks + "\r\n" +
        // Paragraphs each begin with CR LF; "한" has no GBK form.
        "\r\n\r\n第五章 _\r\n\r\n  \r\n甲\r\n乙\r\n" + kBlanks + "\r\n";
    EXPECT_EQ(text, expected);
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
    exporter.Title = L"十章";
    Progress progress;
    exporter.Listener = &progress;
    exporter.LoadChapters(L"hand", L"txt10", nullptr);
    const std::wstring path = exporter.Export(NewFolder("text-start"), 3, nullptr);
    ASSERT_FALSE(path.empty());
    std::vector<std::string> expected;
    for (int i = 4; i <= 10; ++i) {
        expected.push_back(std::to_string(i) + "/10 第" + std::to_string(i) + "章");
    }
    EXPECT_EQ(progress.steps, expected);
    const std::string text = GbkAsUtf8(path);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(text.find("\r\n\r\n第" + std::to_string(i) + "章\r\n\r\n  正文" +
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
    exporter.Title = W("刀/剑:录?");
    std::atomic<int> cancel{0};
    Progress progress;
    progress.cancelAt = 3;
    progress.cancel = &cancel;
    exporter.Listener = &progress;
    exporter.LoadChapters(L"hand", L"txt1", &cancel);
    EXPECT_EQ(exporter.Export(folder, 0, &cancel), L"");
    EXPECT_EQ(progress.steps.size(), 3u);
    EXPECT_EQ(ReadBytes(path), "earlier export");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(U(folder)), {}), 1);

    // A folder that cannot hold files: a path below a plain file.
    exporter.Listener = nullptr;
    cancel = 0;
    const std::wstring file = folder + L"plain";
    WriteBytes(file, "x");
    EXPECT_EQ(exporter.Export(file + L"/sub", 0, &cancel), L"");
    EXPECT_EQ(exporter.Export(L"", 0, &cancel), L"");
}

}  // namespace
}  // namespace Korvane
