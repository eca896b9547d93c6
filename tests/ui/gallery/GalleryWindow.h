// The gallery window: a real top-level window whose whole control tree comes
// from the layout resource 129 (window "Gallery", code page 936), the way
// the programs build their windows. Its own code is what a program's window
// adds: the tab control shows the page its current header names, a chosen
// combo item's text goes into the combo, and the close button closes.
#pragma once

#include <string>
#include <vector>

#include "ui/core/ZRWindowWnd.h"

namespace Korvane::gallery {

inline constexpr unsigned kLayoutResource = 129;
inline constexpr const char* kWindowName = "Gallery";
inline constexpr const wchar_t* kClassName = L"TomelGalleryWindow";

class GalleryWindow : public ZRWindowImplBase {
public:
    std::wstring GetWindowClassName() const override { return kClassName; }
    LResult OnCreate(std::uint32_t message, WParam wParam, LParam lParam, bool& handled) override;
    void Notify(ZRNotifyMsg& msg) override;
    void OnFinalMessage(HWindow window) override;

    // A control of the built tree by its layout name (null when missing).
    ZRControl* Find(const std::wstring& name) const {
        return PaintManager().FindControlByName(name);
    }

    // Shows the page whose id the current tab header names; hides the others.
    void ShowCurrentPage();

    bool built = false;      // the layout gave a root and it was attached
    bool destroyed = false;  // the window is gone
    std::vector<int> heard;  // notification types, in order
};

}  // namespace Korvane::gallery
