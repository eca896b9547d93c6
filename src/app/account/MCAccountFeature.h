// The main window's account area and its dialogs: the avatar (106), the
// "登录" link (240) and the user's name (239) in the caption row; the
// sign-in, registration, avatar, password and profile pages in the web
// dialog; the user menu (avatar, profile, password, log out); and the
// review dialog, reading and export that the page view of the main window
// asks for.
//
// The user record is the sync feature's; this feature watches it (passing
// every change on to the sync feature) and redraws the area on the UI
// thread when it changes.
//
// UI thread only, but for the record's changes, which reach it on its link.
#pragma once

#include <atomic>
#include <string>

#include "app/MCMainFeature.h"
#include "app/web/ITomelWeb.h"
#include "app/web/MCWebDlg.h"
#include "service/IUser.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

class MCShelfMainFeature;
class MCSyncFeature;
class MCUser;
class MCFeatureHost;

// Menu commands of the user menu ("UserMenu" of the main layout).
inline constexpr int kCmdUserAvatar = 110;
inline constexpr int kCmdUserPassword = 111;
inline constexpr int kCmdUserLogout = 112;
inline constexpr int kCmdUserProfile = 115;

class MCAccountFeature : public MCMainFeature, public ITomelWeb {
public:
    MCAccountFeature(MCSyncFeature& sync, MCShelfMainFeature& shelf);
    ~MCAccountFeature() override;

    void Attach(MCFeatureHost& host) override;

    // The dialogs; each runs modally over the main window.
    void ShowLoginDialog();
    void ShowRegisterDialog();
    void ShowAvatarDialog();
    void ShowChangePasswordDialog();
    void ShowProfileDialog();
    void ShowUserMenu();
    void ShowReviewDialog(const std::wstring& bookName, const std::wstring& author);
    // The avatar, the "登录" link and the user's name as the record says.
    void UpdateUserArea();

    // ---- ITomelWeb of the main window's page view (155)
    void LookBookReview(const std::wstring& bookName, const std::wstring& author) override;
    // The book opened for reading, as from the shelf.
    void StartRead2(const std::wstring& siteId, const std::wstring& storyId) override;
    void StartReadSiteList(const std::wstring& siteId, const std::wstring& storyId) override;
    // The book's export window opened (or brought forward).
    void ExportBook(const std::wstring& siteId, const std::wstring& storyId) override;
    // The keyword of the latest search.
    void GetSearchWords(std::wstring& out) override;

private:
    // Passes the record's news on to the sync feature, and tells the
    // feature on its link (set from the window's creation to the end of its
    // requests).
    struct UserWatch : public IUser {
        void OnUserChanged() override;
        void OnUserLoggedIn() override;
        IUser* next = nullptr;
        std::atomic<const ZRUiLink<MCAccountFeature>*> link{nullptr};
    };

    // Runs a web dialog on `url`; true when the page saved a picture.
    bool RunWebDialog(MCWebDlgPage page, const std::wstring& url);

    MCSyncFeature& sync_;
    MCShelfMainFeature& shelf_;
    MCUser& user_;
    MCFeatureHost* host_ = nullptr;
    UserWatch watch_;
    bool ended_ = false;
    bool dialogOpen_ = false;

    ZRUiLink<MCAccountFeature> ui_{this};
};

}  // namespace Korvane
