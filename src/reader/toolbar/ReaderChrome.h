// The colours of the reader window around the page (toolbars, status bar,
// chapter pane, frame) for each colour scheme, so that the whole window
// follows the page.
#pragma once

#include <cstdint>
#include <string>

namespace Korvane {

class ZRCombo;
class ZRPaintManager;

struct ReaderChrome {
    std::uint32_t frame;      // the window's outer layout and its border
    std::uint32_t bar;        // toolbar, style bar and chapter pane
    std::uint32_t text;       // text of labels and buttons
    std::uint32_t mutedText;  // captions of the style bar and the pane
    std::uint32_t line;       // borders and rules
    std::uint32_t hover;      // background of a button under the mouse
    bool dark;
};

// The chrome of a scheme by its "ColorType" name; an unknown name gets the
// default light one.
ReaderChrome ChromeForScheme(const std::wstring& colorType);

// Paints the reader layout's bars, pane and buttons in the chrome. Buttons in
// the accent colour keep it.
void ApplyChrome(ZRPaintManager& manager, const ReaderChrome& chrome);

// Paints a combo box's drop-down list (its box, border and items, those
// added later too) in the chrome, so the list that opens over a dark page is
// dark too. The chosen item keeps the accent colour.
void ApplyComboListChrome(ZRCombo& combo, const ReaderChrome& chrome);

}  // namespace Korvane
