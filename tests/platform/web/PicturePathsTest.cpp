// Chapter pictures and the page's background picture kept under a data
// folder whose name holds "#" and "?": the reading page and the local-file
// page make file addresses of the paths the program gives them, and such a
// name must stay part of the path (not start a query or a fragment).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/web/BridgeCodec.h"
#include "platform/web/WebTestUtil.h"

namespace Korvane::webtest {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos;
         at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

// A path as a script string literal.
std::wstring Literal(const fs::path& path) {
    return platform::Utf8ToWide(platform::JsonQuote(std::string_view(path.string())));
}

class PicturePaths : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        if (IsSkipped()) return;
        // The reading pages as the resource pack lays them out, and the
        // pictures, all inside the odd folder.
        const fs::path resources = fs::path(TOMEL_SOURCE_DIR) / "resources";
        fs::create_directories(odd_ / "model");
        fs::create_directories(odd_ / "css");
        fs::create_directories(pictures_);
        fs::copy_file(resources / "pack/model/content.html", odd_ / "model/content.html",
                      fs::copy_options::overwrite_existing);
        for (const auto& entry : fs::directory_iterator(resources / "pack/css")) {
            fs::copy_file(entry.path(), odd_ / "css" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
        for (const char* name : {"chapter.png", "page.png"}) {
            fs::copy_file(fs::path(TOMEL_FIXTURES_DIR) / "ui/gallery-thumb.png", pictures_ / name,
                          fs::copy_options::overwrite_existing);
        }
        // The local-file page, filled in as the reader fills it.
        std::string local = ReadFile(resources / "pages/605.html");
        const std::string styles =
            platform::AddressToUri(platform::Utf8ToWide((odd_ / "css").string())) + "/";
        ReplaceAll(local, "{#StyleFolder#}", styles);
        ReplaceAll(local, "{#BodyZoom#}", "1");
        for (const char* field : {"{#Title#}", "{#Author#}", "{#SiteName#}", "{#date#}"}) {
            ReplaceAll(local, field, "本地");
        }
        ReplaceAll(local, "{#Content#}", "<p>第一段</p>");
        std::ofstream(odd_ / "model/local.html", std::ios::binary) << local;
    }

    // Waits until the script text gives something other than "loading".
    std::wstring WaitForState(TestBrowser& b, const std::wstring& script) {
        std::wstring state;
        PumpUntil([&] {
            state = testsupport::EvalScriptText(b, script);
            return !state.empty() && state != L"loading";
        });
        return state;
    }

    const fs::path odd_ = fs::path(DataFolder()) / "书 #1?x";
    const fs::path pictures_ = odd_ / "图 #2?y";
};

// Loads the address that the page's body shows as its background picture
// and tells its width once it has loaded.
constexpr const wchar_t* kBackgroundWidth =
    L"(function () {"
    L"  if (window.bgState === undefined) {"
    L"    var m = /url\\(\"?([^\")]*)\"?\\)/.exec(getComputedStyle(document.body).backgroundImage);"
    L"    if (!m) return 'no picture';"
    L"    window.bgState = 'loading';"
    L"    var i = new Image();"
    L"    i.onload = function () { window.bgState = String(i.naturalWidth); };"
    L"    i.onerror = function () { window.bgState = 'failed ' + m[1]; };"
    L"    i.src = m[1];"
    L"  }"
    L"  return window.bgState;"
    L"})()";

TEST_F(PicturePaths, PicturesInAFolderWithHashAndQuestionMarkShow) {
    // The picture's width from its PNG header (big-endian, after the
    // signature and the header chunk's length and type).
    const std::string png = ReadFile(fs::path(TOMEL_FIXTURES_DIR) / "ui/gallery-thumb.png");
    ASSERT_GT(png.size(), 24u);
    unsigned width = 0;
    for (int i = 16; i < 20; ++i) width = width << 8 | static_cast<unsigned char>(png[i]);
    const std::wstring expectedWidth = std::to_wstring(width);
    struct Case {
        const char* page;
        bool chapter;  // the page shows a chapter's text with its pictures
    } const cases[] = {{"content.html", true}, {"local.html", false}};
    TestBrowser& b = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(Load(b, platform::Utf8ToWide((odd_ / "model" / c.page).string())));
        if (c.chapter) {
            // readbook(name, text, author, site, time, zoom), given last first.
            const std::wstring text =
                L"第一段\n\x01" + platform::Utf8ToWide((pictures_ / "chapter.png").string());
            ASSERT_EQ(Call(b, L"readbook", {L"1", L"", L"", L"", text, L"第一章"}), UI_S_OK);
            EXPECT_EQ(WaitForState(b,
                                   L"(function () { var i = document.querySelector('#text img');"
                                   L" return !i ? 'no picture' : i.complete ?"
                                   L" String(i.naturalWidth) : 'loading'; })()"),
                      expectedWidth);
        }
        testsupport::EvalScriptText(b, L"changeBgImg(" + Literal(pictures_ / "page.png") + L")");
        EXPECT_EQ(WaitForState(b, kBackgroundWidth), expectedWidth);
        if (const char* out = std::getenv("TOMEL_SCREENSHOT_DIR")) {
            testsupport::Idle(2500);
            testsupport::RunCommand("import -window root -crop 640x480+50+50 " + std::string(out) +
                                    "/pictures-" + c.page + ".png 2>/dev/null");
        }
    }
}

}  // namespace
}  // namespace Korvane::webtest
