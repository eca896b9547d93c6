// The web dialog: one of the account service's pages (sign-in,
// registration, avatar, password, profile) in a page view, run modally over
// the main window. The page drives it through window.external: it switches
// between the sign-in and registration forms (title, header picture and
// size follow), reports a saved picture, and closes it. As the dialog
// shows, the page view takes the keyboard: the page's own focus (a form's
// autofocus field) takes typing at once, and while the view has the keyboard
// Tab moves between the page's fields (the web browser control's rule).
//
//     MCWebDlg dialog;
//     dialog.SetUrl(LoginPageUrl());
//     dialog.CreateOver(owner, MCWebDlgPage::Login);
//     dialog.ShowModal();
//     if (dialog.GetUserImageSaved()) ...
//
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/web/ITomelWeb.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class ZRTomelWeb;
class MCUser;

// The account pages the dialog shows, with their sizes and titles.
enum class MCWebDlgPage { Login, Register, Avatar, Password, Profile };

struct MCWebDlgLook {
    int width;
    int height;
    const wchar_t* title;
    int header;  // picture resource of control 103, 0 for none
    int headerWidth;
};
MCWebDlgLook WebDlgLook(MCWebDlgPage page);

// Pictures of the header row: the sign-in and the registration headings.
inline constexpr int kWebDlgLoginHeader = 461;
inline constexpr int kWebDlgRegisterHeader = 462;

class MCWebDlg : public ZRWindowImplBase, public ITomelWeb {
public:
    MCWebDlg();

    std::wstring GetWindowClassName() const override { return L"WebDlg"; }
    std::uint32_t GetClassStyle() const override { return 0; }
    void OnFinalMessage(HWindow) override {}
    void Notify(ZRNotifyMsg& msg) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcActivate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcCalcSize(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcPaint(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // Creates the window owned by `owner` in the page's size, titled with
    // the product name; the title label and header follow the page.
    HWindow CreateOver(HWindow owner, MCWebDlgPage page);
    // The page view (control 102); null before the window exists.
    ZRTomelWeb* View() const;
    // The size, title and header of a page, without moving the window.
    void ShowLook(MCWebDlgPage page);

    // ---- ITomelWeb (the page's calls)
    void DlgCancel() override;
    void Register() override;
    void QELVOLogin() override;
    void QQLogin() override;
    void SinaMircoBlogLogin() override;
    void OnUserImageSaved() override;

    // The page to show; set before the window is created.
    void SetUrl(const std::wstring& url) { url_ = url; }
    const std::wstring& GetUrl() const { return url_; }
    // The account the page signs in; null: the program's own. Set before
    // the window is created.
    void SetUser(MCUser* user) { user_ = user; }
    // 1 once the page reported that "user.png" was written, else 0.
    std::uint8_t GetUserImageSaved() const { return userImageSaved_; }

private:
    // Title and header of a page; the window takes the size given.
    void ShowLook(MCWebDlgPage page, int width, int height);
    void Resize(int width, int height);
    MCWebDlgPage page_ = MCWebDlgPage::Login;
    std::wstring url_;
    std::uint8_t userImageSaved_ = 0;
    MCUser* user_ = nullptr;
};

// Shows the page of `page` on the view 102 of a dialog's layout: the view
// takes `sink` for the page's calls and loads `url` as a service page (a
// service that cannot be reached gets the program's own page, with a way to
// try again); the dialog is centred over its owner.
void ShowWebDialogPage(ZRWindowImplBase& dialog, ITomelWeb& sink, const std::wstring& url);

}  // namespace Korvane
