#include "app/shelf/popups/MCCommentDlg.h"

#include "app/web/ZRTomelWeb.h"
#include "base/Strings.h"
#include "base/UrlCoding.h"
#include "service/ServiceDeploy.h"

namespace Korvane {

std::wstring ReviewPageAddress(const std::wstring& bookName, const std::wstring& author,
                               const std::wstring& userId) {
    std::wstring query;
    FormatString(query, L"book_name=%s&author=%s&uid=%s", UrlEncodeText(bookName, true),
                 UrlEncodeText(author, true), UrlEncodeText(userId, true));
    return GetServicePrefix() + L"/bookComment/pinlun?" + query;
}

LResult MCCommentDlg::OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) {
    const LResult result = MCShelfDialog::OnCreate(msg, wParam, lParam, handled);
    if (auto* web = FindAs<ZRTomelWeb>(kIdCommentWeb)) {
        web->SetSink(this);  // the page's calls
        web->Navigate(pageAddress_);
    }
    return result;
}

void MCCommentDlg::SetBookName(const std::wstring& bookName) {
    std::wstring title;
    FormatString(title, L"%s --的书评", bookName);
    if (ZRControl* label = FindById(kIdCommentTitle)) label->SetText(title);
}

void MCCommentDlg::Notify(ZRNotifyMsg& msg) {
    if (msg.type == UINOTIFY_WINDOWINIT) {
        // The page takes the keyboard as the dialog shows, so that its own
        // focus takes typing without a click.
        if (auto* web = FindAs<ZRTomelWeb>(kIdCommentWeb)) web->SetFocus();
        return;
    }
    if (msg.type == UINOTIFY_CLICK && msg.sender && msg.sender->GetId() == kIdCommentClose) Close();
}

void MCCommentDlg::DlgCancel() {
    Close();
}

void MCCommentDlg::GradeToLogin() {
    Close();
    if (login_) login_();
}

}  // namespace Korvane
