// The book card ("BookTip" layout window) shown while the mouse rests on a
// shelf book: name 100 (with a badge while the book is still being
// serialised), author 101, site 102 and latest chapter 103. The main window
// places and shows it without activation; it never takes the focus. The
// object deletes itself when its window is destroyed.
#pragma once

#include <string>

#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

// Controls of the "BookTip" layout window.
enum BookTipControlId : int {
    kIdBookTipName = 100,
    kIdBookTipAuthor = 101,
    kIdBookTipSite = 102,
    kIdBookTipChapter = 103,
};

class MCBookTipWnd : public ZRWindowImplBase {
public:
    static constexpr int kMinWidth = 181;
    static constexpr int kHeight = 134;

    std::wstring GetWindowClassName() const override { return L"BookTipWnd"; }
    void OnFinalMessage(HWindow window) override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnSysCommand(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // A 1 x 1 tool window at (0, 0) owned by `owner`, not shown.
    HWindow CreateFor(HWindow owner);
    // Fills the card and sizes it to the name: the wider of the name's
    // width + 32 and kMinWidth, kHeight high; neither moved nor activated.
    void ShowBookInfo(const std::wstring& bookName, const std::wstring& author,
                      const std::wstring& siteName, const std::wstring& stateText,
                      const std::wstring& latestChapter);
};

// Where the card of a shelf item goes (client coordinates of the main
// window): under the item, or above it when a card would reach below the
// client area's bottom.
platform::Point BookCardPosition(const platform::Rect& item, int clientBottom);

}  // namespace Korvane
