// The reader window opens its dialogs here: each runs modal over the window
// in the colours of the reading scheme, and what it changed reaches the main
// window by the link's messages.
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "reader/dialogs/DialogChrome.h"
#include "reader/dialogs/MCAddBookShelfDlg.h"
#include "reader/dialogs/MCCustomDlg.h"
#include "reader/dialogs/MCReaderPageDlg.h"
#include "reader/window/ReaderWindowIds.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "service/MCUser.h"
#include "service/ServiceRequests.h"
#include "shared/link/MCLink.h"
#include "ui/controls/ZROption.h"

namespace Korvane {

using namespace ReaderWindowIds;

void ZRTomelReaderWnd::ShowAddToShelf() {
    MCAddBookShelfDlg dialog(SiteID, StoryID, bookName_, BookCoverImage(SiteID, StoryID), this);
    if (!dialog.CreateOver(window_)) return;
    ApplyStoredDialogChrome(dialog);
    if (hooks_.DialogShown) hooks_.DialogShown(dialog);
    dialog.ShowModal();
    if (!dialog.WasAdded()) return;
    if (ZRControl* button = PaintManager().FindControlById(kAddToShelf)) {
        button->SetVisible(false);
    }
    PaintManager().Invalidate();
    if (dialog.IsNewCategoryMode()) PostToProgramWindow(kMainWindowClass, kMsgRebuildCategories);
    PostToProgramWindow(kMainWindowClass, kMsgReloadShelf);
}

void ZRTomelReaderWnd::ShowCustomDialog() {
    MCCustomDlg dialog(this);
    if (!dialog.CreateOver(window_)) return;
    ApplyStoredDialogChrome(dialog);
    if (hooks_.DialogShown) hooks_.DialogShown(dialog);
    dialog.ShowModal();
}

void ZRTomelReaderWnd::ShowReviews() {
    MCCommentDlg dialog(this);
    dialog.SetPageUrl(
        BookReviewPageUrl(bookName_, bookAuthor_, IsSignedIn() ? TheUser().UserID() : L""));
    if (!dialog.CreateOver(window_)) return;
    dialog.SetControlText(101, FormatString(L"%s --的书评", bookName_));
    ApplyStoredDialogChrome(dialog);
    if (hooks_.DialogShown) hooks_.DialogShown(dialog);
    dialog.ShowModal();
    if (!dialog.HasLoggedIn()) return;
    TheUser().Load();
    PostToProgramWindow(kMainWindowClass, kMsgReloadUser);
}

bool ZRTomelReaderWnd::ShowLogin() {
    MCLoginDlg dialog;
    dialog.SetPageUrl(LoginPageUrl());
    if (!dialog.CreateOver(window_)) return false;
    dialog.ShowSignInHeader(L"Vellora登录", 362, 288);
    ApplyStoredDialogChrome(dialog);
    if (hooks_.DialogShown) hooks_.DialogShown(dialog);
    dialog.ShowModal();
    // The page stored the account; the window sends for it from now on.
    if (dialog.HasLoggedIn()) TheUser().Load();
    return dialog.HasLoggedIn();
}

void ZRTomelReaderWnd::SelectColorOption(const std::wstring& name) {
    const std::vector<ZRControl*>* group = PaintManager().GetOptionGroup(kColourGroup);
    if (!group) return;
    if (name.empty()) {
        for (ZRControl* control : *group) {
            auto* option = control->As<ZROption>();
            if (option && option->IsSelected()) option->Selected(false);
        }
    }
    for (ZRControl* control : *group) {
        if (control->GetUserData() != name) continue;
        if (auto* option = control->As<ZROption>()) option->Selected(true);
        return;
    }
}

}  // namespace Korvane
