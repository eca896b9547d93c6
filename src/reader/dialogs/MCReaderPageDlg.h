// The reader's dialogs that show a page of the account host in a reading
// view (102) whose bridge calls reach the dialog: the book reviews
// (MCCommentDlg, layout "Comment") and the sign-in (MCLoginDlg, layout
// "LoginDlg"). The view answers the bridge only for HTTPS pages of the
// service's trusted hosts. The caller makes the dialog on the stack, sets
// PageUrl, creates it over its window, runs ShowModal and reads LoggedIn.
// As the dialog shows, its view takes the keyboard: the page's own focus (a
// form's autofocus field) takes typing at once, and Tab moves between the
// page's fields.
#pragma once

#include <string>
#include <utility>

#include "reader/view/ITomelReaderWeb.h"
#include "shared/dialogs/MCLayoutDialog.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

class ZRTomelReaderWeb;
class ZRTomelReaderWnd;

class MCReaderPageDlg : public MCLayoutDialog,
                        public ITomelReaderWeb,
                        public IDialogBuilderCallback {
public:
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnDestroy(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    void Notify(ZRNotifyMsg& msg) override;
    ZRControl* CreateControl(const std::wstring& tag) override;

    // ---- ITomelReaderWeb: the page signed in (the account is stored by the
    // view) or gave up.
    void OnLoginDone() override;
    void DlgCancel() override;

    ZRTomelReaderWeb* View() const;

    // The page the dialog opens; set before it is created.
    void SetPageUrl(std::wstring url) { PageUrl = std::move(url); }
    bool HasLoggedIn() const { return LoggedIn; }

protected:
    MCReaderPageDlg(const char* layoutWindow, int closeId)
        : MCLayoutDialog(132, layoutWindow), closeId_(closeId) {}
    IDialogBuilderCallback* BuilderCallback() override { return this; }
    void MarkLoggedIn() { LoggedIn = true; }

private:
    std::wstring PageUrl;
    bool LoggedIn = false;
    int closeId_;
};

class MCCommentDlg : public MCReaderPageDlg {
public:
    explicit MCCommentDlg(ZRTomelReaderWnd* owner)
        : MCReaderPageDlg("Comment", 100), Owner(owner) {}
    std::wstring GetWindowClassName() const override { return L"CommentDlg"; }
    // The review page's "sign in first": the sign-in dialog in its place,
    // once the page's call has returned (the page waits for its answer).
    void GradeToLogin() override;
    void OpenLoginDialog();

private:
    ZRTomelReaderWnd* Owner;
    ZRUiLink<MCCommentDlg> ui_{this};
};

class MCLoginDlg : public MCReaderPageDlg {
public:
    MCLoginDlg() : MCReaderPageDlg("LoginDlg", 101) {}
    std::wstring GetWindowClassName() const override { return L"LoginDlg"; }
    // The page switched between sign-in and registration forms: title, logo
    // and size follow it.
    void Register() override;
    void QELVOLogin() override;
    void QQLogin() override;
    void SinaMircoBlogLogin() override;
    void ShowSignInHeader(const std::wstring& title, int width, int height);
};

// An HTTPS address of one of the service's trusted hosts.
bool IsTrustedAccountPage(const std::wstring& url);

}  // namespace Korvane
