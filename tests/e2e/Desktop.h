// The desktop as the journey meets it: top-level windows found by their
// titles, clicks at points of a layout, typed text and keys through xdotool,
// screenshots kept as artefacts. Every command line is built from our own
// words and numbers; typed text goes through a file, never the shell.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/LayoutMap.h"

namespace Korvane::e2e {

using testsupport::LayoutMap;

struct WindowPlace {
    std::string id;  // the X window, as xdotool prints it
    int x = 0, y = 0, width = 0, height = 0;
};

class Desktop {
public:
    explicit Desktop(std::filesystem::path artefacts);

    // The first visible window whose whole title is `title`, within the time.
    std::optional<WindowPlace> WaitForWindow(const std::string& title, int seconds) const;
    // The same, leaving out the window `except` (a dialog of the same title).
    std::optional<WindowPlace> WaitForOtherWindow(const std::string& title,
                                                  const std::string& except, int seconds) const;
    // A visible window of exactly this size, whatever its title (a pop-up
    // without one), within the time.
    std::optional<WindowPlace> WaitForWindowOfSize(int width, int height, int seconds) const;
    // True once no visible window has that title, within the time.
    bool WaitForNoWindow(const std::string& title, int seconds) const;

    // A click at the centre of a control of the map in the window.
    bool ClickControl(const WindowPlace& window, const LayoutMap& map,
                      const std::wstring& control) const;
    void ClickAt(int x, int y) const;
    void DoubleClickAt(int x, int y) const;
    void TypeText(const std::string& utf8) const;
    void Key(const std::string& keyName) const;

    // The colour ("#RRGGBB") of one screen pixel.
    std::string PixelAt(int x, int y) const;
    // True once the screen pixel has this colour, within the time: a control
    // shown and painted.
    bool WaitForPixel(int x, int y, const std::string& colour, int seconds) const;
    // True once at least `count` pixels of the screen's rectangle have this
    // colour, within the time.
    bool WaitForColour(int x, int y, int width, int height, const std::string& colour, long count,
                       int seconds) const;

    // True once at least `count` pixels of the screen's rectangle are darker
    // than mid-grey, within the time: text or an enabled control shown.
    bool WaitForDark(int x, int y, int width, int height, long count, int seconds) const;

    // The whole screen as artefacts/<name>.png; its path.
    std::filesystem::path Shot(const std::string& name) const;
    // How many pixels of the screen's rectangle have this colour ("#RRGGBB").
    long CountColour(const std::filesystem::path& shot, int x, int y, int width, int height,
                     const std::string& colour) const;
    // The mean brightness (0 black to 1 white) of the screen's rectangle.
    double Brightness(const std::filesystem::path& shot, int x, int y, int width, int height) const;
    // The share (0 to 1) of the rectangle's pixels lighter than mid-grey:
    // text on a dark page.
    double LightShare(const std::filesystem::path& shot, int x, int y, int width, int height) const;

private:
    std::filesystem::path artefacts_;
};

std::string RunCommand(const std::string& command);

}  // namespace Korvane::e2e
