// Every window of every layout file, built at its size and at its smallest,
// with each of its pages and in the states its window switches to: no
// control reaches past the inside of the container that holds it, where it
// would be painted cut off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Text.h"
#include "support/LayoutMap.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using testsupport::LayoutMap;

struct LayoutWindow {
    std::string file, name;
    std::vector<std::pair<int, int>> sizes;  // "size" and "mininfo" (none: sized by code)
    std::vector<std::wstring> pages;         // hidden containers named "...page"
};

// The windows of the layout files; the file's bytes are read as they stand,
// the names and numbers being ASCII.
std::vector<LayoutWindow> LayoutWindows() {
    std::vector<LayoutWindow> found;
    const std::regex window(R"re(<Window\b[^>]*>[\s\S]*?</Window>)re");
    const std::regex name(R"re(^<Window\b[^>]*?\bname="([^"]+)")re");
    const std::regex size(R"re(\b(?:size|mininfo)="(\d+),(\d+)")re");
    const std::regex page(R"re(<\w+\b[^>]*?\bname="(\w+page)"[^>]*?\bvisible="false")re");
    for (const auto& entry : fs::directory_iterator(TOMEL_LAYOUTS_DIR)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        for (auto w = std::sregex_iterator(text.begin(), text.end(), window);
             w != std::sregex_iterator(); ++w) {
            const std::string body = w->str();
            std::smatch n;
            if (!std::regex_search(body, n, name)) continue;
            LayoutWindow layout{entry.path().string(), n[1], {}, {}};
            const std::string tag = body.substr(0, body.find('>'));
            for (auto s = std::sregex_iterator(tag.begin(), tag.end(), size);
                 s != std::sregex_iterator(); ++s) {
                layout.sizes.emplace_back(std::stoi((*s)[1]), std::stoi((*s)[2]));
            }
            for (auto p = std::sregex_iterator(body.begin(), body.end(), page);
                 p != std::sregex_iterator(); ++p) {
                layout.pages.push_back(platform::Utf8ToWide((*p)[1].str()));
            }
            found.push_back(std::move(layout));
        }
    }
    return found;
}

// The states a window's code switches it to besides its pages.
struct WindowState {
    const char* file;
    const char* window;
    const char* state;
    std::vector<std::pair<std::wstring, bool>> visibility;
    std::vector<std::pair<std::wstring, int>> widths;
};

const WindowState kStates[] = {
    {"tomel.xml",
     "Tomel",
     "signed in",
     {{L"loginbutton", false}, {L"username", true}},
     {{L"userarea", 128}}},
    {"reader.xml",
     "AddBookShelf",
     "naming a new category",
     {{L"categories", false}, {L"newcategory", true}, {L"newmode", false}, {L"choosemode", true}},
     {}},
};

std::string Overflowing(const LayoutMap& map) {
    std::string text;
    for (const std::wstring& c : map.Overflowing()) text += platform::WideToUtf8(c) + "\n";
    return text;
}

TEST(LayoutFit, EveryControlLiesInsideWhatHoldsIt) {
    const std::vector<LayoutWindow> windows = LayoutWindows();
    ASSERT_FALSE(windows.empty());
    for (const LayoutWindow& w : windows) {
        const std::string file = fs::path(w.file).filename().string();
        for (const auto& [width, height] : w.sizes) {
            const std::string where =
                file + " " + w.name + " " + std::to_string(width) + "x" + std::to_string(height);
            const auto plain = LayoutMap::Build(w.file, w.name, width, height);
            ASSERT_TRUE(plain) << where;
            EXPECT_EQ(Overflowing(*plain), "") << where;
            for (const std::wstring& page : w.pages) {
                const auto shown = LayoutMap::Build(w.file, w.name, width, height, {page});
                ASSERT_TRUE(shown) << where;
                EXPECT_EQ(Overflowing(*shown), "")
                    << where << " showing " << platform::WideToUtf8(page);
            }
            for (const WindowState& s : kStates) {
                if (file != s.file || w.name != s.window) continue;
                const auto state =
                    LayoutMap::Build(w.file, w.name, width, height, {}, s.visibility, s.widths);
                ASSERT_TRUE(state) << where;
                EXPECT_EQ(Overflowing(*state), "") << where << " " << s.state;
            }
        }
    }
}

// "align" takes only the placement words; an ellipsis is an attribute of its
// own, and written into "align" it would be lost without a word.
TEST(LayoutText, AlignNamesOnlyPlacements) {
    const std::regex align(R"re(\balign=(?:"|&quot;)([^"&]*))re");
    const std::regex words(
        R"re(^(?:(?:left|center|right|top|vcen|bottom|singleline|wordbreak)\s*)*$)re");
    for (const auto& entry : fs::directory_iterator(TOMEL_LAYOUTS_DIR)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        for (auto a = std::sregex_iterator(text.begin(), text.end(), align);
             a != std::sregex_iterator(); ++a) {
            EXPECT_TRUE(std::regex_match((*a)[1].str(), words))
                << entry.path().filename().string() << ": align=\"" << (*a)[1] << "\"";
        }
    }
}

}  // namespace
}  // namespace Korvane
