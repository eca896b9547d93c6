#include "reader/dialogs/MCReaderPageDlg.h"

#include <string>

#include "base/Strings.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "reader/view/ZRTomelReaderWeb.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "service/ServiceDeploy.h"

namespace Korvane {

namespace {

constexpr int kView = 102;
constexpr int kLoginTitle = 100;
constexpr int kLoginLogo = 103;
constexpr int kLogoImage = 193;

}  // namespace

bool IsTrustedAccountPage(const std::wstring& url) {
    const std::string text = platform::WideToUtf8(url);
    constexpr std::size_t kSchemeLength = 8;  // "https://"
    if (text.size() <= kSchemeLength ||
        platform::AsciiLower(text.substr(0, kSchemeLength)) != "https://") {
        return false;
    }
    const std::string rest = text.substr(kSchemeLength);
    const std::string authority = platform::AsciiLower(rest.substr(0, rest.find_first_of("/?#")));
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    for (const std::string& host : GetTrustedPageHosts()) {
        if (platform::AsciiLower(host) == authority) return true;
    }
    return false;
}

ZRControl* MCReaderPageDlg::CreateControl(const std::wstring& tag) {
    if (tag == L"TomelReaderWeb") return new ZRTomelReaderWeb;
    return nullptr;
}

ZRTomelReaderWeb* MCReaderPageDlg::View() const {
    return FindAs<ZRTomelReaderWeb>(kView);
}

LResult MCReaderPageDlg::OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) {
    const LResult result = MCLayoutDialog::OnCreate(msg, wParam, lParam, handled);
    if (ZRTomelReaderWeb* view = View()) {
        view->SetOwner(this);
        view->SetOwnerWindow(this);
        view->SetTrustsPage(&IsTrustedAccountPage);
        if (!PageUrl.empty()) view->Navigate(PageUrl);
    }
    return result;
}

LResult MCReaderPageDlg::OnDestroy(std::uint32_t, WParam, LParam, bool& handled) {
    handled = false;
    if (ZRTomelReaderWeb* view = View()) {
        view->SetOwner(nullptr);
        view->Shutdown();
    }
    return 0;
}

void MCReaderPageDlg::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        // The page takes the keyboard as the dialog shows, so that its own
        // focus (a form's autofocus field) takes typing without a click.
        if (ZRTomelReaderWeb* view = View()) view->SetFocus();
        return;
    }
    if (msg.type == UINOTIFY_CLICK && msg.sender && msg.sender->GetId() == closeId_) Close();
}

void MCReaderPageDlg::OnLoginDone() {
    LoggedIn = true;
    Close();
}

void MCReaderPageDlg::DlgCancel() {
    Close();
}

void MCCommentDlg::GradeToLogin() {
    ui_.Post([](MCCommentDlg& dialog) { dialog.OpenLoginDialog(); });
}

void MCCommentDlg::OpenLoginDialog() {
    if (!platform::IsWindowVisible(GetHWND())) return;
    platform::ShowWindow(GetHWND(), platform::SW_HIDE);
    if (Owner && Owner->ShowLogin()) MarkLoggedIn();
    Close();
}

void MCLoginDlg::ShowSignInHeader(const std::wstring& title, int width, int height) {
    SetControlText(kLoginTitle, title);
    if (ZRControl* logo = FindById(kLoginLogo)) {
        logo->SetAttribute(L"bknormalimage",
                           FormatString(L"res='%d' restype='PNG' dest='0,0,23,23'", kLogoImage));
        logo->SetVisible(true);
    }
    platform::Rect now;
    platform::GetWindowRect(GetHWND(), &now);
    if (now.right - now.left == width && now.bottom - now.top == height) return;
    platform::SetWindowPos(
        GetHWND(), nullptr, 0, 0, width, height,
        platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

void MCLoginDlg::Register() {
    ShowSignInHeader(L"Vellora帐号快速注册", 362, 298);
}

void MCLoginDlg::QELVOLogin() {
    ShowSignInHeader(L"Vellora登录", 362, 288);
}

void MCLoginDlg::QQLogin() {
    ShowSignInHeader(L"Vellora登录", 552, 478);
}

void MCLoginDlg::SinaMircoBlogLogin() {
    ShowSignInHeader(L"Vellora登录", 590, 508);
}

}  // namespace Korvane
