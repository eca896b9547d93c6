#include "e2e/Desktop.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/CommandOutput.h"
#include "support/TypableText.h"
#include "support/WindowGeometry.h"
#include "support/WindowSearch.h"

namespace Korvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Quotes one word for the shell.
std::string Quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::optional<WindowPlace> Place(const std::string& id) {
    const auto shown = testsupport::ShownGeometryOf(id);
    if (!shown) return std::nullopt;
    return WindowPlace{id, shown->x, shown->y, shown->width, shown->height};
}

}  // namespace

std::string RunCommand(const std::string& command) {
    return testsupport::CommandOutput(command);
}

Desktop::Desktop(std::filesystem::path artefacts) : artefacts_(std::move(artefacts)) {
    // Screenshots of an earlier run would pass for this run's.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(artefacts_, ignored)) {
        if (entry.path().extension() == ".png") std::filesystem::remove(entry.path(), ignored);
    }
    std::filesystem::create_directories(artefacts_);
}

std::optional<WindowPlace> Desktop::WaitForWindow(const std::string& title, int seconds) const {
    return WaitForOtherWindow(title, std::string(), seconds);
}

std::optional<WindowPlace> Desktop::WaitForOtherWindow(const std::string& title,
                                                       const std::string& except,
                                                       int seconds) const {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        for (const std::string& id :
             testsupport::SearchWindows("--onlyvisible --name " + Quote("^" + title + "$"))) {
            if (id == except) continue;
            if (auto place = Place(id); place && place->width > 50 && place->height > 50) {
                return place;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

std::optional<WindowPlace> Desktop::WaitForWindowOfSize(int width, int height, int seconds) const {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        for (const std::string& id : testsupport::SearchWindows("--onlyvisible --name ''")) {
            if (auto place = Place(id); place && place->width == width && place->height == height) {
                return place;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

bool Desktop::WaitForNoWindow(const std::string& title, int seconds) const {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        if (testsupport::SearchWindows("--onlyvisible --name " + Quote("^" + title + "$"))
                .empty()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool Desktop::ClickControl(const WindowPlace& window, const LayoutMap& map,
                           const std::wstring& control) const {
    const auto rect = map.Find(control);
    if (!rect) return false;
    ClickAt(window.x + (rect->left + rect->right) / 2, window.y + (rect->top + rect->bottom) / 2);
    return true;
}

void Desktop::ClickAt(int x, int y) const {
    RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
               " sleep 0.15 click 1 2>&1");
}

void Desktop::DoubleClickAt(int x, int y) const {
    RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
               " sleep 0.15 click --repeat 2 --delay 80 1 2>&1");
}

void Desktop::TypeText(const std::string& utf8) const {
    const auto file = artefacts_ / ".typed.txt";
    std::ofstream(file, std::ios::binary) << utf8;
    const testsupport::TypableText keys(utf8);
    RunCommand("xdotool type --delay 60 --file " + Quote(file.string()) + " 2>&1");
    std::filesystem::remove(file);
}

void Desktop::Key(const std::string& keyName) const {
    RunCommand("xdotool key " + Quote(keyName) + " 2>&1");
}

std::string Desktop::PixelAt(int x, int y) const {
    const std::string out = RunCommand("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                       std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
    // The first line is a header; the pixel line holds "... #RRGGBB ...".
    const auto line = out.find('\n');
    const auto at = line == std::string::npos ? std::string::npos : out.find('#', line);
    return at == std::string::npos ? std::string() : out.substr(at, 7);
}

bool Desktop::WaitForPixel(int x, int y, const std::string& colour, int seconds) const {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (PixelAt(x, y) == colour) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool Desktop::WaitForColour(int x, int y, int width, int height, const std::string& colour,
                            long count, int seconds) const {
    const auto shot = artefacts_ / ".colour.png";
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        RunCommand("import -window root " + Quote(shot.string()) + " 2>&1");
        const bool found = CountColour(shot, x, y, width, height, colour) >= count;
        if (found || Clock::now() >= deadline) {
            std::error_code ignored;
            std::filesystem::remove(shot, ignored);
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool Desktop::WaitForDark(int x, int y, int width, int height, long count, int seconds) const {
    const auto shot = artefacts_ / ".dark.png";
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(x) + "+" + std::to_string(y);
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        RunCommand("import -window root " + Quote(shot.string()) + " 2>&1");
        const long dark =
            std::atol(RunCommand("convert " + Quote(shot.string()) + " -crop " + crop +
                                 " +repage -colorspace Gray -threshold 50% -negate "
                                 "-format '%[fx:mean*w*h]' info: 2>/dev/null")
                          .c_str());
        if (dark >= count || Clock::now() >= deadline) {
            std::error_code ignored;
            std::filesystem::remove(shot, ignored);
            return dark >= count;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::filesystem::path Desktop::Shot(const std::string& name) const {
    const auto path = artefacts_ / (name + ".png");
    RunCommand("import -window root " + Quote(path.string()) + " 2>&1");
    return path;
}

long Desktop::CountColour(const std::filesystem::path& shot, int x, int y, int width, int height,
                          const std::string& colour) const {
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(x) + "+" + std::to_string(y);
    const std::string out =
        RunCommand("convert " + Quote(shot.string()) + " -crop " + crop +
                   " +repage -fill black +opaque " + Quote(colour) + " -fill white -opaque " +
                   Quote(colour) + " -format '%[fx:mean*w*h]' info: 2>/dev/null");
    return std::atol(out.c_str());
}

double Desktop::Brightness(const std::filesystem::path& shot, int x, int y, int width,
                           int height) const {
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(x) + "+" + std::to_string(y);
    const std::string out = RunCommand("convert " + Quote(shot.string()) + " -crop " + crop +
                                       " +repage -colorspace Gray -format '%[fx:mean]' info: "
                                       "2>/dev/null");
    return std::atof(out.c_str());
}

double Desktop::LightShare(const std::filesystem::path& shot, int x, int y, int width,
                           int height) const {
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(x) + "+" + std::to_string(y);
    const std::string out = RunCommand("convert " + Quote(shot.string()) + " -crop " + crop +
                                       " +repage -colorspace Gray -threshold 50% "
                                       "-format '%[fx:mean]' info: 2>/dev/null");
    return std::atof(out.c_str());
}

}  // namespace Korvane::e2e
