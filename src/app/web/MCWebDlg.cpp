#include "app/web/MCWebDlg.h"

#include "app/ZRDialogBuilderCallbackEx.h"
#include "app/web/ZRTomelWeb.h"
#include "base/Strings.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "ui/builder/ZRDialogBuilder.h"

namespace Korvane {

namespace p = platform;

namespace {

// The main program's layout resource and the dialog's window in it.
constexpr unsigned kLayoutResource = 129;
constexpr const char* kLayoutWindow = "WebDlg";
// WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
constexpr std::uint32_t kDialogStyle = 0x86C80000u;
constexpr std::uint32_t kStyleCaption = 0x00C00000u;
constexpr std::uint32_t kStyleMinimize = 0x20000000u;

constexpr int kTitle = 100;
constexpr int kClose = 101;
constexpr int kView = 102;
constexpr int kHeader = 103;

}  // namespace

MCWebDlgLook WebDlgLook(MCWebDlgPage page) {
    switch (page) {
        case MCWebDlgPage::Login:
            return {361, 288, L"Vellora登录", kWebDlgLoginHeader, 213};
        case MCWebDlgPage::Register:
            return {362, 298, L"Vellora帐号快速注册", kWebDlgRegisterHeader, 313};
        case MCWebDlgPage::Avatar:
            return {420, 385, L"选择一个头像", 0, 0};
        case MCWebDlgPage::Password:
            return {362, 323, L"修改密码", 0, 0};
        case MCWebDlgPage::Profile:
            return {362, 323, L"修改资料", 0, 0};
    }
    return {361, 288, L"", 0, 0};
}

void ShowWebDialogPage(ZRWindowImplBase& dialog, ITomelWeb& sink, const std::wstring& url) {
    ZRControl* control = dialog.FindControlById(kView);
    if (auto* view = control ? control->As<ZRTomelWeb>() : nullptr) {
        view->SetSink(&sink);
        view->NavigateService(url);
    }
    dialog.CenterWindow();
}

MCWebDlg::MCWebDlg() = default;

HWindow MCWebDlg::CreateOver(HWindow owner, MCWebDlgPage page) {
    page_ = page;
    const MCWebDlgLook look = WebDlgLook(page);
    const HWindow window = Create(owner, LoadStringResource(kStrProductName), kDialogStyle, 0, 0, 0,
                                  look.width, look.height);
    if (window) ShowLook(page);
    return window;
}

ZRTomelWeb* MCWebDlg::View() const {
    ZRControl* control = PaintManager().FindControlById(kView);
    return control ? control->As<ZRTomelWeb>() : nullptr;
}

LResult MCWebDlg::OnCreate(std::uint32_t, WParam, LParam, bool& handled) {
    p::SetWindowStyle(window_, p::GetWindowStyle(window_) & ~kStyleCaption);
    PaintManager().Init(window_);
    ZRDialogBuilderCallbackEx callback;
    ZRLayoutBuilder builder;
    ZRControl* root = builder.Create(&callback, kLayoutResource, kLayoutWindow, UIBUILD_RESOURCE,
                                     L"XML", &PaintManager());
    if (root) PaintManager().AttachDialog(root);
    PaintManager().AddNotifier(this);
    if (ZRTomelWeb* view = View()) view->SetUser(user_);
    ShowWebDialogPage(*this, *this, url_);
    handled = true;
    return 0;
}

LResult MCWebDlg::OnNcActivate(std::uint32_t, WParam wParam, LParam, bool& handled) {
    if (p::IsIconic(window_)) return 0;
    handled = true;
    return wParam == 0 ? 1 : 0;
}

LResult MCWebDlg::OnNcCalcSize(std::uint32_t, WParam, LParam, bool& handled) {
    handled = true;
    return 0;
}

LResult MCWebDlg::OnNcPaint(std::uint32_t, WParam, LParam, bool& handled) {
    handled = true;
    return 0;
}

void MCWebDlg::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        // The page takes the keyboard as the dialog shows, so that its own
        // focus (a form's autofocus field) takes typing without a click.
        if (ZRTomelWeb* view = View()) view->SetFocus();
        return;
    }
    if (msg.type == UINOTIFY_CLICK && msg.sender && msg.sender->GetId() == kClose) {
        PostMessage(p::WM_CLOSE);
    }
}

void MCWebDlg::ShowLook(MCWebDlgPage page) {
    const MCWebDlgLook look = WebDlgLook(page);
    ShowLook(page, look.width, look.height);
}

void MCWebDlg::ShowLook(MCWebDlgPage page, int width, int height) {
    page_ = page;
    const MCWebDlgLook look = WebDlgLook(page);
    if (ZRControl* title = PaintManager().FindControlById(kTitle)) title->SetText(look.title);
    if (ZRControl* header = PaintManager().FindControlById(kHeader)) {
        if (look.header != 0) {
            header->SetAttribute(L"bknormalimage",
                                 FormatString(L"res='%d' restype='PNG' dest='0,0,%d,23'",
                                              look.header, look.headerWidth));
            header->SetVisible(true);
        } else {
            header->SetVisible(false);
        }
    }
    Resize(width, height);
}

void MCWebDlg::Resize(int width, int height) {
    if (!window_) return;
    p::SetWindowPos(window_, nullptr, 0, 0, width, height, p::SWP_NOMOVE | p::SWP_NOZORDER);
    PaintManager().Invalidate();
}

void MCWebDlg::DlgCancel() {
    PostMessage(p::WM_CLOSE);
}

void MCWebDlg::Register() {
    ShowLook(MCWebDlgPage::Register);
}

void MCWebDlg::QELVOLogin() {
    ShowLook(MCWebDlgPage::Login, 362, 288);
}

void MCWebDlg::QQLogin() {
    ShowLook(MCWebDlgPage::Login, 552, 478);
}

void MCWebDlg::SinaMircoBlogLogin() {
    ShowLook(MCWebDlgPage::Login, 590, 508);
}

void MCWebDlg::OnUserImageSaved() {
    userImageSaved_ = 1;
}

}  // namespace Korvane
