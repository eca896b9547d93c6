// The question before a book leaves the shelf ("DelBookTip" layout window):
// label 101 names the book, check box 104 ("同时删除此书的本地文件",
// selected in the layout) asks whether its local files go too.
#pragma once

#include <string>

#include "shared/dialogs/MCTipDialog.h"

namespace Korvane {

// Controls of the "DelBookTip" layout window.
enum DelBookTipControlId : int {
    kIdDelBookText = 101,
    kIdDelBookFiles = 104,  // "同时删除此书的本地文件"
};

class MCDelBookTipWnd : public MCTipDialog {
public:
    MCDelBookTipWnd() : MCTipDialog("DelBookTip") {}
    std::wstring GetWindowClassName() const override { return L"DelBookTipWnd"; }
    void Notify(ZRNotifyMsg& msg) override;

    // "您确定要删除当前的书籍《%s》吗？" with the name.
    void SetBookName(const std::wstring& name);

    bool WasConfirmed() const { return ok; }
    bool DeleteFilesChosen() const { return deleteFiles; }

private:
    bool ok = false;
    // The state of check box 104 when OK was chosen (read while the
    // dialog's controls still exist).
    bool deleteFiles = false;
};

// Runs the question modal over `owner`; true when the user confirmed, with
// *deleteFiles (may be null) the state of the check box.
bool ConfirmDeleteBook(HWindow owner, const std::wstring& bookName, bool* deleteFiles);

}  // namespace Korvane
