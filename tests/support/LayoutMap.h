// Where a layout puts its controls in a window of a given client size: the
// layout is built on the offscreen window system with plain containers in
// place of the programs' own controls, laid out at that size, and read back.
// An end-to-end test clicks the real window at these points, so it follows
// the layout files instead of numbers of its own; the layout tests check
// that nothing is laid out past the edges of what holds it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Geometry.h"

namespace Korvane {
class ZRContainer;
}  // namespace Korvane

namespace Korvane::testsupport {

class LayoutMap {
public:
    // Builds window `windowName` of the layout file (code page 936 or UTF-8,
    // as the programs read it) at the client size. `shown` names containers
    // to make visible (their siblings hidden), as a page switch does;
    // `visibility` then shows or hides single controls, and `widths` gives
    // single controls a fixed width, as a window does in one of its states.
    static std::optional<LayoutMap> Build(
        const std::string& layoutFile, const std::string& windowName, int width, int height,
        const std::vector<std::wstring>& shown = {},
        const std::vector<std::pair<std::wstring, bool>>& visibility = {},
        const std::vector<std::pair<std::wstring, int>>& widths = {});

    // The control's rectangle in client coordinates; nullopt when no
    // visible control has that name. The children of a named container are
    // also found by their place, "name#0" first.
    std::optional<platform::Rect> Find(const std::wstring& name) const;

    // The visible controls that reach past the inside of their container
    // (its box less its inset), which paints them cut off, each as
    // "parent (inside) > child (box)" by name (a nameless one by its place,
    // boxes as left,top,right,bottom); the children
    // of a container that scrolls are not counted.
    const std::vector<std::wstring>& Overflowing() const { return overflowing_; }

private:
    void CheckFit(ZRContainer& container);

    std::map<std::wstring, platform::Rect> rects_;
    std::vector<std::wstring> overflowing_;
};

}  // namespace Korvane::testsupport
