// The advertisement pop-up ("AdvertWnd" layout window): a page view (100)
// in a layered window at the work area's bottom-right corner. The main
// window makes it once, hidden; when the service offers a notice page it
// moves it to the corner, loads the page and fades it in. The pop-up holds
// thirty seconds (longer while the mouse is on it), fades out and hides
// until the next showing; a page button hides it through the page view's
// DlgCancel. It never takes the focus. The object deletes itself when its
// window is destroyed.
#pragma once

#include <string>

#include "app/downloads/MCFadingPopup.h"
#include "app/web/ITomelWeb.h"

namespace Korvane {

class ZRTomelWeb;

class MCAdvertWnd : public MCFadingPopup, public ITomelWeb {
public:
    static constexpr int kWidth = 302;
    static constexpr int kHeight = 224;
    // The page view.
    static constexpr int kView = 100;

    std::wstring GetWindowClassName() const override { return L"AdvertWnd"; }
    void OnFinalMessage(HWindow window) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcActivate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // The hidden window; null on failure.
    HWindow CreateHidden();
    // Moves the window to the corner of the work area of the main window's
    // monitor, loads the page and fades in. An address that is not an http
    // or https one shows nothing; false then.
    bool ShowAdvert(HWindow mainWindow, const std::wstring& address);
    // The address of the last showing.
    const std::wstring& Address() const { return address_; }
    // The page view; null when the layout has none.
    ZRTomelWeb* View();

    // ITomelWeb: a page button closes the pop-up.
    void DlgCancel() override;

protected:
    unsigned HoldPeriod() const override { return 30000; }
    bool HoldTick() override { return true; }
    void OnFadedOut() override;

private:
    std::wstring address_;
};

}  // namespace Korvane
