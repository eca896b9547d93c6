#include "app/account/MCAccountFeature.h"

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/MCMessages.h"
#include "app/shelf/MCShelfFeature.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/shelf/popups/MCCommentDlg.h"
#include "app/sync/MCSyncFeature.h"
#include "app/web/ZRTomelWeb.h"
#include "base/Files.h"
#include "platform/gui/Window.h"
#include "service/MCUser.h"
#include "service/ServiceRequests.h"
#include "shared/MCImageText.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "ui/controls/ZRMenu.h"
#include "ui/images/ZRResourceManager.h"

namespace Korvane {

namespace p = platform;

namespace {

constexpr int kAvatar = 106;
constexpr int kUserName = 239;
constexpr int kLoginLink = 240;
constexpr int kPageView = 155;
// Widths of the account area: the avatar (36), a gap (4) and the "登录" link
// (56) or the user's name (88).
constexpr int kAreaSignedOut = 96;
constexpr int kAreaSignedIn = 128;
// The main program's layout resource (the user menu lives there).
constexpr const wchar_t* kMainLayout = L"129";

}  // namespace

void MCAccountFeature::UserWatch::OnUserChanged() {
    if (next) next->OnUserChanged();
    // May run on a request thread: the area redraws on the UI thread.
    if (const ZRUiLink<MCAccountFeature>* to = link.load()) {
        to->Post([](MCAccountFeature& account) { account.UpdateUserArea(); });
    }
}

void MCAccountFeature::UserWatch::OnUserLoggedIn() {
    if (next) next->OnUserLoggedIn();
}

MCAccountFeature::MCAccountFeature(MCSyncFeature& sync, MCShelfMainFeature& shelf)
    : sync_(sync), shelf_(shelf), user_(sync.User()) {}

MCAccountFeature::~MCAccountFeature() {
    // The sync feature outlives this one; it takes the record back.
    watch_.link = nullptr;
    if (!ended_) user_.SetObserver(&sync_);
}

void MCAccountFeature::Attach(MCFeatureHost& host) {
    host_ = &host;
    TrustServicePages();
    watch_.next = &sync_;
    user_.SetObserver(&watch_);
    host.OnStep(MCMainStep::Created, [this] { watch_.link = &ui_; });
    host.OnStep(MCMainStep::LayoutReady, [this] {
        if (auto* view = host_->FindControl<ZRTomelWeb>(kPageView)) {
            view->SetSink(this);
        }
        UpdateUserArea();
    });
    host.OnClick(L"loginbutton", [this](ZRNotifyMsg&) { ShowLoginDialog(); });
    host.OnClick(L"useravatar", [this](ZRNotifyMsg&) { ShowAvatarDialog(); });
    host.OnClick(L"username", [this](ZRNotifyMsg&) { ShowUserMenu(); });
    host.OnCommands(kCmdUserAvatar, kCmdUserProfile, [this](int id) {
        switch (id) {
            case kCmdUserAvatar:
                ShowAvatarDialog();
                break;
            case kCmdUserPassword:
                ShowChangePasswordDialog();
                break;
            case kCmdUserLogout:
                sync_.Logout();
                break;
            case kCmdUserProfile:
                ShowProfileDialog();
                break;
            default:
                break;
        }
    });
    // The sync feature lets go of the record at this step; so does the
    // watch.
    host.OnStep(MCMainStep::RequestsEnded, [this] {
        ended_ = true;
        watch_.next = nullptr;
        watch_.link = nullptr;
    });
}

bool MCAccountFeature::RunWebDialog(MCWebDlgPage page, const std::wstring& url) {
    // One account dialog at a time: a second click while one is open (its
    // owner is disabled, but a pending click may still arrive) does nothing.
    if (dialogOpen_ || !host_) return false;
    dialogOpen_ = true;
    MCWebDlg dialog;
    dialog.SetUrl(url);
    dialog.SetUser(&user_);
    bool saved = false;
    if (dialog.CreateOver(host_->Handle(), page)) {
        dialog.ShowModal();
        saved = dialog.GetUserImageSaved() != 0;
    }
    if (p::IsWindow(dialog.GetHWND())) p::DestroyWindow(dialog.GetHWND());
    dialogOpen_ = false;
    return saved;
}

void MCAccountFeature::ShowLoginDialog() {
    RunWebDialog(MCWebDlgPage::Login, LoginPageUrl());
}

void MCAccountFeature::ShowRegisterDialog() {
    RunWebDialog(MCWebDlgPage::Register, RegisterPageUrl());
}

void MCAccountFeature::ShowAvatarDialog() {
    if (!user_.IsLogin()) {
        ShowLoginDialog();
        return;
    }
    // A new picture: as any change of the record.
    if (RunWebDialog(MCWebDlgPage::Avatar, AvatarPageUrl(user_.UserID()))) watch_.OnUserChanged();
}

void MCAccountFeature::ShowChangePasswordDialog() {
    RunWebDialog(MCWebDlgPage::Password, ChangePasswordPageUrl(user_.UserID()));
}

void MCAccountFeature::ShowProfileDialog() {
    RunWebDialog(MCWebDlgPage::Profile, ChangeProfilePageUrl(user_.UserID()));
    // The new name comes with the user's information.
    if (user_.IsLogin()) user_.RequestUserInfo();
}

void MCAccountFeature::ShowUserMenu() {
    if (!user_.IsLogin()) {
        ShowLoginDialog();
        return;
    }
    ZRControl* button = host_->FindControlById(kUserName);
    if (!button) return;
    const ZRRect pos = button->GetPos();
    p::Point at{pos.left, pos.bottom};
    p::ClientToScreen(host_->Handle(), &at);
    auto* menu = new ZRMenuWnd(host_->Handle());
    menu->Init(L"XML", nullptr, kMainLayout, "UserMenu", 3, L"", at.x, at.y);
    if (!menu->GetHWND()) return;  // the menu deletes itself with its window
    menu->ShowWindow(true, true);
}

void MCAccountFeature::ShowReviewDialog(const std::wstring& bookName, const std::wstring& author) {
    if (dialogOpen_ || !host_) return;
    dialogOpen_ = true;
    bool login = false;
    {
        MCCommentDlg dialog;
        dialog.SetPageAddress(ReviewPageAddress(bookName, author, user_.UserID()));
        dialog.SetLoginHandler([&login] { login = true; });
        if (dialog.CreateOver(host_->Handle())) {
            dialog.SetBookName(bookName);
            dialog.ShowModal();
        }
        if (p::IsWindow(dialog.GetHWND())) p::DestroyWindow(dialog.GetHWND());
    }
    dialogOpen_ = false;
    // The page asked for the login: the review dialog is closed first.
    if (login) ShowLoginDialog();
}

void MCAccountFeature::LookBookReview(const std::wstring& bookName, const std::wstring& author) {
    ShowReviewDialog(bookName, author);
}

void MCAccountFeature::StartRead2(const std::wstring& siteId, const std::wstring& storyId) {
    shelf_.Shelf().OpenBook(siteId, storyId);
}

void MCAccountFeature::StartReadSiteList(const std::wstring& siteId, const std::wstring& storyId) {
    shelf_.Shelf().OpenBook(siteId, storyId);
}

void MCAccountFeature::ExportBook(const std::wstring& siteId, const std::wstring& storyId) {
    if (host_) OpenExportWindow(storyId, siteId, host_->Handle());
}

void MCAccountFeature::GetSearchWords(std::wstring& out) {
    out = host_ ? host_->LastSearch() : std::wstring();
}

void MCAccountFeature::UpdateUserArea() {
    if (!host_) return;
    const MCFeatureHost& pm = *host_;
    const MCUserRecord record = user_.Record();
    const bool signedIn = !record.UserName.empty() && !record.UserID.empty();
    if (ZRControl* link = pm.FindControlById(kLoginLink)) link->SetVisible(!signedIn);
    // The area is as wide as what it shows, so the menu button stays beside
    // it.
    if (ZRControl* area = pm.FindControlByName(L"userarea")) {
        area->SetFixedWidth(signedIn ? kAreaSignedIn : kAreaSignedOut);
    }
    if (ZRControl* name = pm.FindControlById(kUserName)) {
        name->SetText(signedIn ? record.UserName : std::wstring());
        name->SetAttribute(L"normalimage",
                           signedIn ? L"res='465' restype='PNG' dest='77,13,88,24'" : L"");
        name->SetVisible(signedIn);
    }
    if (ZRControl* avatar = pm.FindControlById(kAvatar)) {
        const std::wstring picture = user_.AvatarPath();
        std::wstring image;
        if (signedIn && !ImageFileText(picture).empty() && FileExists(picture)) {
            // A new picture under the same name: the cached one goes.
            ZRResourceManager::Instance().RemoveImage(picture);
            image = ImageFileText(picture, L" dest='4,4,32,32'");
        } else {
            image = signedIn ? L"res='463' restype='PNG' dest='4,4,32,32'"
                             : L"res='464' restype='PNG' dest='4,4,32,32'";
        }
        avatar->SetAttribute(L"normalimage", image);
        avatar->Invalidate();
    }
    pm.Relayout();
}

}  // namespace Korvane
