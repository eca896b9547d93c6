// The review dialog ("Comment" layout window): the service's review page of
// one book in view 102 under the title "<name> --的书评" (label 101), with
// close button 100. Run modal over the main window. As the dialog shows, the
// page view takes the keyboard.
#pragma once

#include <functional>
#include <string>

#include "app/shelf/dialogs/MCShelfDialog.h"
#include "app/web/ITomelWeb.h"

namespace Korvane {

// Controls of the "Comment" layout window.
enum CommentControlId : int {
    kIdCommentClose = 100,
    kIdCommentTitle = 101,
    kIdCommentWeb = 102,
};

// The review page of a book: the service's path "/bookComment/pinlun" with
// the name and the author URL-encoded from UTF-8 and the user's id.
std::wstring ReviewPageAddress(const std::wstring& bookName, const std::wstring& author,
                               const std::wstring& userId);

class MCCommentDlg : public MCShelfDialog, public ITomelWeb {
public:
    MCCommentDlg() : MCShelfDialog("Comment") {}
    std::wstring GetWindowClassName() const override { return L"CommentDlg"; }
    void Notify(ZRNotifyMsg& msg) override;
    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    void SetPageAddress(const std::wstring& address) { pageAddress_ = address; }
    const std::wstring& GetPageAddress() const { return pageAddress_; }
    void SetBookName(const std::wstring& bookName);
    // What the owner does when the page asks for the login ("GradeToLogin").
    void SetLoginHandler(std::function<void()> login) { login_ = std::move(login); }

    // The page's calls: "DlgCancel" closes; "GradeToLogin" closes and asks
    // the owner to show its login dialog.
    void DlgCancel() override;
    void GradeToLogin() override;

private:
    std::wstring pageAddress_;
    std::function<void()> login_;
};

}  // namespace Korvane
