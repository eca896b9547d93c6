#include "app/shelf/dialogs/MCSortMgrDlg.h"

#include <vector>

#include "app/shelf/MCSortList.h"
#include "app/shelf/dialogs/MCAddSortDlg.h"
#include "shared/dialogs/MCMsgDlg.h"

namespace Korvane {

namespace {

constexpr const wchar_t* kCaption = L"小说分类";

}  // namespace

MCSortList* MCSortMgrDlg::GetList() const {
    ZRControl* control = FindById(kIdSortMgrList);
    return control ? control->As<MCSortList>() : nullptr;
}

void MCSortMgrDlg::Notify(ZRNotifyMsg& msg) {
    if (msg.type != UINOTIFY_CLICK || !msg.sender) return;
    switch (msg.sender->GetId()) {
        case kIdSortMgrClose:
        case kIdSortMgrOk:
            Close();
            break;
        case kIdSortMgrAdd:
            Add();
            break;
        case kIdSortMgrRename:
            Rename();
            break;
        case kIdSortMgrDelete:
            Delete();
            break;
        case kIdSortMgrUp:
            MoveUp();
            break;
        case kIdSortMgrDown:
            MoveDown();
            break;
        default:
            break;
    }
}

void MCSortMgrDlg::ShowNotice(const std::wstring& text, const std::wstring& caption) {
    ShowMessageBox(window_, caption, text, true);
}

std::wstring MCSortMgrDlg::AskName(const std::wstring& title, const std::wstring& initial) {
    return AskCategoryName(window_, title, initial);
}

void MCSortMgrDlg::Report(MCCategoryResult result) {
    const std::wstring text = CategoryResultMessage(result);
    if (!text.empty()) ShowNotice(text, result == MCCategoryResult::kTooMany ? L"" : kCaption);
}

void MCSortMgrDlg::Add() {
    MCSortList* list = GetList();
    if (list && list->GetCount() >= static_cast<int>(MCCategoryStore::kMaxCategories)) {
        Report(MCCategoryResult::kTooMany);
        return;
    }
    const std::wstring name = AskName(L"添加分类", L"");
    const MCCategoryResult result = store_.Add(name);
    if (result == MCCategoryResult::kDone) {
        changed_ = true;
        if (list) list->Reload();
    }
    Report(result);
}

void MCSortMgrDlg::Rename() {
    MCSortList* list = GetList();
    MCSortListItem* row = list ? list->GetSelectedRow() : nullptr;
    if (!row) {
        ShowNotice(L"请选择一个分类", kCaption);
        return;
    }
    const std::wstring oldName = row->Category().CategoryName;
    const std::wstring name = AskName(L"重命名分类名称", oldName);
    std::vector<MCMovedBook> moved;
    const MCCategoryResult result = store_.Rename(oldName, name, &moved);
    if (result == MCCategoryResult::kDone) {
        changed_ = true;
        list->Reload();
        for (const MCMovedBook& book : moved) {
            if (report_)
                report_(book.sent ? kHistorySyncStarted : kHistorySyncQueued, book.book.ID);
        }
    }
    Report(result);
}

void MCSortMgrDlg::Delete() {
    MCSortList* list = GetList();
    MCSortListItem* row = list ? list->GetSelectedRow() : nullptr;
    if (!row) {
        ShowNotice(L"请选择一个分类!", kCaption);
        return;
    }
    if (row->GetBookCount() > 0) {
        Report(MCCategoryResult::kHoldsBooks);
        return;
    }
    const MCCategoryResult result = store_.Remove(row->Category().CategoryName);
    if (result == MCCategoryResult::kDone) {
        changed_ = true;
        list->Reload();
    }
    Report(result);
}

void MCSortMgrDlg::MoveUp() {
    Move(true, kIdSortMgrUp);
}

void MCSortMgrDlg::MoveDown() {
    Move(false, kIdSortMgrDown);
}

void MCSortMgrDlg::Move(bool up, int buttonId) {
    MCSortList* list = GetList();
    int at = -1;
    MCSortListItem* row = list ? list->GetSelectedRow(&at) : nullptr;
    if (!row) {
        ShowNotice(L"请选择一个分类", kCaption);
        return;
    }
    if (up ? at == 0 : at == list->GetCount() - 1) return;
    ZRControl* button = FindById(buttonId);
    if (button) button->SetEnabled(false);
    std::vector<MCCategoryRecord> ordered;
    for (int i = 0; i < list->GetCount(); ++i) ordered.push_back(list->GetRow(i)->Category());
    const MCCategoryResult result = MCCategoryStore::Move(ordered, at, up);
    changed_ = true;
    list->Reload();
    list->SelectRow(up ? at - 1 : at + 1);
    if (button) button->SetEnabled(true);
    Report(result);
}

}  // namespace Korvane
