// Which files of the data folder reach the program through window.external
// in a real view: the pages the program put in place from its pack do; the
// same page's bytes anywhere else in the data folder (a page written there,
// a downloaded chapter, a file beside the program's error pages, a dropped
// file) do not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Paths.h"
#include "platform/core/Text.h"
#include "platform/web/WebTestUtil.h"
#include "service/ResourcePack.h"

namespace Korvane::webtest {
namespace {

namespace fs = std::filesystem;

// What a page's call of the program gives: the answer, or why there is none.
constexpr const wchar_t* kCall =
    L"(function () { try { return String(window.external.Echo('answered')); }"
    L" catch (e) { return e.message; } })()";

TEST_F(WebTest, OnlyThePacksPagesOfTheDataFolderReachTheProgram) {
    ExtractResourcePackAt(
        platform::Utf8ToWide(std::string(TOMEL_BINARY_DIR) + "/pack/BookResource.dll"),
        GetDataFolder());
    const fs::path data = DataFolder();
    std::ifstream in(data / "model" / "search_none.html", std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    ASSERT_FALSE(page.str().empty()) << "the pack's page was not extracted";
    struct Case {
        const char* file;
        bool answered;
    };
    const Case cases[] = {
        {"model/search_none.html", true},   // from the pack
        {"model/search_more.html", false},  // a page written there
        {"Book/fxgbk/1/2.html", false},     // a downloaded chapter
        {"Cache/page.html", false},         // beside the error pages the program writes
        {"dropped.html", false},            // a dropped file
    };
    for (const Case& c : cases) {
        if (!fs::exists(data / c.file)) {
            fs::create_directories((data / c.file).parent_path());
            std::ofstream(data / c.file, std::ios::binary) << page.str();
        }
    }
    TestBrowser& b = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Load(b, platform::Utf8ToWide((data / c.file).string())));
        EXPECT_EQ(testsupport::EvalScriptText(b, kCall),
                  c.answered ? L"answered" : L"window.external is not available to this page");
    }
}

}  // namespace
}  // namespace Korvane::webtest
