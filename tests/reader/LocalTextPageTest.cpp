// The local text file's page and its place in the scroll file, on real files
// of the test's data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database/MCSettings.h"
#include "platform/core/Text.h"
#include "reader/ReaderTestWorld.h"
#include "reader/view/LocalTextPage.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using testing::U;
using testing::W;
using testing::World;

class LocalText : public ::testing::Test {
protected:
    void SetUp() override {
        World().Reset();
        folder_ = fs::path(U(MCSettings::GetDownloadDir())) / "本地";
        fs::create_directories(folder_);
    }
    std::wstring Write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return W(path.string());
    }
    // The text block of the page built for a file.
    static std::wstring Content(const std::wstring& page) {
        const std::wstring open = L"<div id=\"text\">";
        const size_t start = page.find(open);
        if (start == std::wstring::npos) return L"<no text block>";
        const size_t end = page.find(L"</div>", start);
        return page.substr(start + open.size(), end - start - open.size());
    }

    fs::path folder_;
};

TEST_F(LocalText, TheFilesTextIsTextOnThePageWithItsLineBreaks) {
    const struct {
        const char* text;
        const wchar_t* content;
    } cases[] = {
        {"第一行\r\n第二行\r\n", L"第一行<br>第二行<br>"},
        {"<b>粗</b> & \"引\"", L"&lt;b&gt;粗&lt;/b&gt; &amp; &quot;引&quot;"},
        {"前<div class=\"btmBtns\">按钮</div>后", L"前后"},
        {"甲[ <a href=\"list.html\">返回书目</a> ]乙", L"甲乙"},
        {"", L""},
    };
    LocalTextPage local;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        local.SetPath(Write("书.txt", c.text));
        const std::wstring page = local.BuildPage(20);
        EXPECT_EQ(Content(page), c.content);
        EXPECT_NE(page.find(L"<h1>书</h1>"), std::wstring::npos);
        EXPECT_NE(page.find(L"body {zoom:1.200000}"), std::wstring::npos);
    }
}

TEST_F(LocalText, EveryKindOfLineEndIsALineBreakInEitherEncoding) {
    const struct {
        const char* name;
        const wchar_t* text;
        const wchar_t* content;
    } cases[] = {
        {"CR LF", L"第一章\r\n\r\n　　第一段。\r\n　　第二段。\r\n",
         L"第一章<br><br>　　第一段。<br>　　第二段。<br>"},
        {"LF", L"第一章\n\n　　第一段。\n　　第二段。\n",
         L"第一章<br><br>　　第一段。<br>　　第二段。<br>"},
        {"lone CR", L"第一章\r\r　　第一段。\r　　第二段。\r",
         L"第一章<br><br>　　第一段。<br>　　第二段。<br>"},
        // A CR before a CR LF and an LF before a CR end a line each.
        {"mixed", L"甲\r\n乙\n丙\r丁\r\r\n戊\n\r己", L"甲<br>乙<br>丙<br>丁<br><br>戊<br><br>己"},
    };
    LocalTextPage local;
    for (const auto& c : cases) {
        for (const unsigned codePage : {65001u, 936u}) {
            SCOPED_TRACE(std::string(c.name) + " in code page " + std::to_string(codePage));
            local.SetPath(Write("行.txt", platform::WideToCodePage(codePage, c.text)));
            EXPECT_EQ(Content(local.BuildPage(0)), c.content);
        }
    }
}

TEST_F(LocalText, OnlyTextFilesAreShownAndThePageNeedsItsFolder) {
    LocalTextPage local;
    const std::pair<const char*, bool> names[] = {
        {"a.txt", true}, {"a.TXT", true}, {"a.text", false}, {"a.txt.html", false}, {"a", false}};
    for (const auto& [name, text] : names) {
        local.SetPath(W((folder_ / name).string()));
        EXPECT_EQ(local.IsTextFile(), text) << name;
    }

    const std::wstring folder = W(folder_.string()) + L"/";
    const std::wstring path = LocalTextPage::WritePage(folder, L"<p>页</p>");
    EXPECT_EQ(path, folder + kLocalPageName);
    EXPECT_EQ(testing::ReadFileBytes(path), "<p>页</p>");
    EXPECT_EQ(LocalTextPage::WritePage(folder + L"没有/", L"x"), L"");
    EXPECT_EQ(LocalTextPage::WritePage(L"", L"x"), L"");
}

TEST_F(LocalText, FilesOfOneTitleShareOnePlace) {
    fs::create_directories(U(LocalTextPage::Folder()));
    LocalTextPage first, second, other;
    first.SetPath(Write("小说.txt", "x"));
    second.SetPath(W((folder_ / "别处" / "小说.txt").string()));
    other.SetPath(Write("另一本.txt", "y"));
    int h = -1, v = -1;
    first.LoadPlace(h, v);
    EXPECT_EQ(std::make_pair(h, v), std::make_pair(0, 0));

    first.SavePlace(3, 480);
    second.LoadPlace(h, v);
    EXPECT_EQ(std::make_pair(h, v), std::make_pair(3, 480));
    other.LoadPlace(h, v);
    EXPECT_EQ(std::make_pair(h, v), std::make_pair(0, 0));
}

}  // namespace
}  // namespace Korvane
