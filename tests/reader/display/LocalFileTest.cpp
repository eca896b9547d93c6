// Local text files in the reader window on the test's X server: each
// encoding a text file comes in shows the same text, and a file's place
// survives closing the reader and starting it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/Paths.h"
#include "base/ZRDataShare.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "reader/view/LocalTextPage.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "support/RealDisplay.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using testsupport::PumpUntil;

// The text of the files: Chinese, a character outside code page 936's
// common range would not survive it, so only characters it has.
const std::string kTextUtf8 = "第一章 风起\r\n少年握紧了剑。\r\n";

std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        const char hi = static_cast<char>((c >> 8) & 0xFF), lo = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
}

class LocalFiles : public testing::ReaderWindowFixture {
protected:
    void SetUp() override {
        ReaderWindowFixture::SetUp();
        if (!Started()) return;
        folder_ = fs::path(testing::U(GetDataFolder())) / "本地文件";
        fs::create_directories(folder_);
        OpenReader();
    }
    void TearDown() override {
        CloseReader();
        EndWindowSystem();
    }
    void OpenReader() {
        ZRDataShare share;
        if (share.Open()) share.Clear();
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        // Files are opened here, as the open-file command does.
        ReaderModes().LocalReadMode = true;
        wnd_->SetListMode(false);
    }
    void CloseReader() {
        if (window_ && platform::IsWindow(window_)) {
            platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
            PumpUntil([&] { return !platform::IsWindow(window_); }, 5000);
        }
        window_ = nullptr;
        wnd_ = nullptr;
    }
    // Shows a file of the folder and waits for its page.
    void Show(const std::string& name, const std::string& bytes) {
        { std::ofstream(folder_ / name, std::ios::binary) << bytes; }
        const std::wstring path = platform::Utf8ToWide((folder_ / name).string());
        // The page shown before is marked: the same file shown again is a
        // new page only once it has loaded.
        Eval(L"window.shownBefore = true, 1");
        wnd_->GetView()->SetLocalFileMode(true);
        wnd_->GetView()->ReadLocalFile(path);
        const std::wstring title = platform::Utf8ToWide(fs::path(name).stem().string());
        ASSERT_TRUE(PumpUntil(
            [&] {
                return wnd_->GetView()->GetLocationUrl().find(L"Content_Local.html") !=
                           std::wstring::npos &&
                       Eval(L"String(!window.shownBefore)") == L"true" &&
                       Eval(
                           L"document.querySelector('h1') ? "
                           L"document.querySelector('h1').textContent : ''") == title;
            },
            15000, 50));
    }

    fs::path folder_;
};

TEST_F(LocalFiles, EveryEncodingShowsTheSameText) {
    const std::wstring text = platform::Utf8ToWide(kTextUtf8);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"utf8.txt", kTextUtf8},
        {"utf8bom.txt", "\xEF\xBB\xBF" + kTextUtf8},
        {"utf16le.txt", Utf16(text, false)},
        {"utf16be.txt", Utf16(text, true)},
        {"gbk.txt", platform::WideToCodePage(936, text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.name, c.bytes);
        EXPECT_EQ(Eval(L"document.getElementById('text').innerHTML"),
                  L"第一章 风起<br>少年握紧了剑。<br>");
    }
}

TEST_F(LocalFiles, APlaceSurvivesARestart) {
    std::string body = "开始\r\n";
    for (int i = 0; i < 300; ++i) body += "很长的一行文字，用来让页面可以滚动。\r\n";
    Show("长篇.txt", body);
    // The page may still be laying the text out when it first scrolls: scroll
    // again until the position reaches the window.
    ASSERT_TRUE(PumpUntil(
        [&] {
            Eval(L"window.scrollTo(0, 600), 1");
            return wnd_->GetView()->GetVScroll() >= 500;
        },
        15000, 200));
    const int kept = wnd_->GetView()->GetVScroll();
    CloseReader();
    const std::wstring scroll = MCSettings::GetDownloadDir() + L"LocalRead/Scroll.ini";
    EXPECT_EQ(platform::IniGetInt(scroll, L"长篇", L"VScroll", 0), kept);

    OpenReader();
    Show("长篇.txt", body);
    EXPECT_TRUE(
        PumpUntil([&] { return Eval(L"String(window.scrollY)") == std::to_wstring(kept); }, 8000));
}

// The page is written under the download folder and the style sheets stay in
// the data folder: wherever the download folder is moved, the page has its
// theme, and a change of theme reaches its sheet.
TEST_F(LocalFiles, ThePageKeepsItsThemeWhereverTheDownloadFolderIs) {
    const std::wstring data = GetDataFolder();
    const std::wstring folders[] = {
        MCSettings::GetDownloadDir(),
        data + L"别处/新 位置#1/",
        platform::Utf8ToWide((fs::temp_directory_path() / "搬走的下载").string()) + L"/",
    };
    const std::wstring theme =
        L"getComputedStyle(document.documentElement)"
        L".getPropertyValue('--page').trim()";
    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(testing::U(folder));
        fs::create_directories(fs::path(testing::U(folder)) / "LocalRead");
        MCSettings::SetDownloadDir(folder);
        ASSERT_EQ(MCSettings::GetDownloadDir(), folder);
        Show("主题.txt", kTextUtf8);
        ASSERT_EQ(LocalTextPage::Folder(), folder + L"LocalRead/");
        EXPECT_TRUE(PumpUntil([&] { return Eval(theme) == L"#eceef1"; }, 5000))
            << testing::U(Eval(theme));
        Eval(L"changetheme('夜间'), 1");
        EXPECT_TRUE(PumpUntil([&] { return Eval(theme) == L"#15181c"; }, 5000))
            << testing::U(Eval(theme));
    }
    fs::remove_all(fs::temp_directory_path() / "搬走的下载");
}

}  // namespace
}  // namespace Korvane
