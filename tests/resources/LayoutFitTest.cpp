// Every window of every layout file, built at its size and at its smallest,
// with each of its pages and in the states its window switches to: no
// control reaches past the inside of the container that holds it, where it
// would be painted cut off.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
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

// The layout files, parsed as their bytes stand (the names and numbers that
// matter here are ASCII).
std::vector<std::pair<fs::path, std::unique_ptr<tinyxml2::XMLDocument>>> LayoutFiles() {
    std::vector<std::pair<fs::path, std::unique_ptr<tinyxml2::XMLDocument>>> files;
    for (const auto& entry : fs::directory_iterator(TOMEL_LAYOUTS_DIR)) {
        if (entry.path().extension() != ".xml") continue;
        auto doc = std::make_unique<tinyxml2::XMLDocument>();
        EXPECT_EQ(doc->LoadFile(entry.path().c_str()), tinyxml2::XML_SUCCESS) << entry.path();
        files.emplace_back(entry.path(), std::move(doc));
    }
    return files;
}

// Every element under `element`, depth first.
void Visit(const tinyxml2::XMLElement* element,
           const std::function<void(const tinyxml2::XMLElement&)>& visit) {
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        visit(*child);
        Visit(child, visit);
    }
}

std::vector<LayoutWindow> LayoutWindows() {
    std::vector<LayoutWindow> found;
    for (const auto& [path, doc] : LayoutFiles()) {
        Visit(doc->RootElement(), [&](const tinyxml2::XMLElement& window) {
            if (std::string_view(window.Name()) != "Window" || !window.Attribute("name")) return;
            LayoutWindow layout{path.string(), window.Attribute("name"), {}, {}};
            for (const char* size : {"size", "mininfo"}) {
                int width = 0, height = 0;
                const char* value = window.Attribute(size);
                if (value && std::sscanf(value, "%d,%d", &width, &height) == 2) {
                    layout.sizes.emplace_back(width, height);
                }
            }
            Visit(&window, [&](const tinyxml2::XMLElement& control) {
                const std::string_view name =
                    control.Attribute("name") ? control.Attribute("name") : "";
                if (name.size() > 4 && name.substr(name.size() - 4) == "page" &&
                    control.Attribute("visible", "false")) {
                    layout.pages.push_back(platform::Utf8ToWide(name));
                }
            });
            found.push_back(std::move(layout));
        });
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
    {"tomel.xml",
     "Tomel",
     "an empty history",
     {{L"storepage", false}, {L"historypage", true}, {L"historyempty", true}},
     {}},
    {"reader.xml",
     "TomelReader",
     "showing the contents",
     {{L"continue", true},
      {L"addshelf", true},
      {L"export", true},
      {L"reverse", true},
      {L"contents", false},
      {L"previous", false},
      {L"next", false},
      {L"fullscreen", false},
      {L"stylebar", false},
      {L"stylerule", false}},
     {}},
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
// own, and written into "align" it would be lost without a word. Default
// attribute lists of a class are read the same way.
TEST(LayoutText, AlignNamesOnlyPlacements) {
    const std::set<std::string> placements{"left", "center", "right",      "top",
                                           "vcen", "bottom", "singleline", "wordbreak"};
    const auto check = [&](const fs::path& file, const std::string& align) {
        std::istringstream words(align);
        for (std::string word; words >> word;) {
            EXPECT_TRUE(placements.count(word)) << file.filename() << ": align=\"" << align << "\"";
        }
    };
    for (const auto& [path, doc] : LayoutFiles()) {
        Visit(doc->RootElement(), [&](const tinyxml2::XMLElement& element) {
            if (const char* align = element.Attribute("align")) check(path, align);
            // <Default name="Button" value="... align=&quot;...&quot;"/>
            const std::string value = element.Attribute("value") ? element.Attribute("value") : "";
            for (std::size_t at = value.find("align=\""); at != std::string::npos;
                 at = value.find("align=\"", at + 1)) {
                const std::size_t from = at + 7;
                check(path, value.substr(from, value.find('"', from) - from));
            }
        });
    }
}

}  // namespace
}  // namespace Korvane
