// The category manager ("SortMgr" layout window): the categories with their
// shelf books in list 101, and buttons 102 add, 103 rename, 104 delete,
// 105 up, 106 down, 107 and 100 close. Every change is written at once; the
// changed flag tells the owner to rebuild its category tabs.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/shelf/MCCategoryStore.h"
#include "app/shelf/dialogs/MCShelfDialog.h"
#include "shared/link/MCLinkNames.h"

namespace Korvane {

// Controls of the "SortMgr" layout window.
enum SortMgrControlId : int {
    kIdSortMgrClose = 100,
    kIdSortMgrList = 101,
    kIdSortMgrAdd = 102,
    kIdSortMgrRename = 103,
    kIdSortMgrDelete = 104,
    kIdSortMgrUp = 105,
    kIdSortMgrDown = 106,
    kIdSortMgrOk = 107,
};

class IShelfSync;
class MCSortList;

class MCSortMgrDlg : public MCShelfDialog {
public:
    // Told of each renamed shelf book's new history record and its sync
    // state; may be empty.
    using SyncReport = std::function<void(HistorySyncKind kind, const std::wstring& recordId)>;
    MCSortMgrDlg(IShelfSync& sync, SyncReport report)
        : MCShelfDialog("SortMgr"), store_(sync), report_(std::move(report)) {}
    std::wstring GetWindowClassName() const override { return L"SortMgrDlg"; }
    void Notify(ZRNotifyMsg& msg) override;

    bool IsChanged() const { return changed_; }
    MCSortList* GetList() const;

    void Add();
    void Rename();
    void Delete();
    void MoveUp();
    void MoveDown();

protected:
    // A message box over the dialog with an OK button.
    virtual void ShowNotice(const std::wstring& text, const std::wstring& caption);
    // The name dialog; the entered name, empty when none.
    virtual std::wstring AskName(const std::wstring& title, const std::wstring& initial);

private:
    void Move(bool up, int buttonId);
    // Shows the refusal of a result, if it is one.
    void Report(MCCategoryResult result);

    MCCategoryStore store_;
    SyncReport report_;
    bool changed_ = false;
};

}  // namespace Korvane
