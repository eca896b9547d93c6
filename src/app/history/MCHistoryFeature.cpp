#include "app/history/MCHistoryFeature.h"

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/MCMessages.h"
#include "app/history/MCHistoryList.h"
#include "app/shelf/MCBookSlug.h"
#include "app/shelf/MCShelfOrder.h"
#include "app/sync/MCSyncFeature.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "service/MCUser.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

// The page's controls beside the list.
enum : int {
    kIdHistoryClearFilter = 139,
    kIdHistoryClear = 140,
    kIdHistoryFilter = 141,
    kIdHistoryDelete = 144,
    kIdHistorySync = 145,
};

}  // namespace

MCHistoryFeature::MCHistoryFeature(MCSyncFeature& sync)
    : sync_(sync),
      actions_(std::make_unique<MCHistoryActions>(sync.User(), sync.Queue(), sync.Flags(),
                                                  MCBookDataBase::Instance())) {}

MCHistoryFeature::~MCHistoryFeature() = default;

void MCHistoryFeature::Attach(MCFeatureHost& host) {
    host_ = &host;
    host.OnStep(MCMainStep::HistoryReload, [this] { OnReload(); });
    host.OnHistorySyncState([this](const std::wstring& recordId, int state) {
        if (list_) list_->SetSyncStateById(recordId, state);
    });
    host.OnClick(L"historydelete", [this](ZRNotifyMsg&) {
        actions_->DeleteCheckedHistory();
        UpdateTickButtons();
        UpdateEmptyNote();
    });
    host.OnClick(L"historysync", [this](ZRNotifyMsg&) { actions_->ResyncCheckedHistory(); });
    host.OnClick(L"historyclear", [this](ZRNotifyMsg&) { ClearHistory(); });
    host.OnClick(L"historyclearfilter", [this](ZRNotifyMsg&) { ClearHistoryFilter(); });
    host.OnClick(L"historyapplyfilter", [this](ZRNotifyMsg&) { ApplyHistoryFilter(); });
    host.OnNotify([this](ZRNotifyMsg& msg) { OnNotify(msg); });
    // The workers end before the database and the window go.
    host.OnStep(MCMainStep::Closing, [this] { actions_->WaitForFolderDeletes(); });
}

void MCHistoryFeature::OnReload() {
    if (!list_ && host_) {
        list_ = host_->FindControl<MCHistoryList>(kIdHistoryList);
        actions_->SetList(list_);
        actions_->SetStrip(host_->FindControl<MCBookSlug>(kIdRecentStrip));
    }
    // The look-up is a signed-in user's: signed out (the reload that
    // follows a sign-out), the rows of the reader are all shown.
    if (list_ && !list_->GetFilter().empty() && !sync_.User().IsLogin()) ClearHistoryFilter();
    actions_->ReloadHistory();
    if (sync_.User().IsLogin()) {
        actions_->RefreshHistorySyncStates();
    } else {
        actions_->SetAllHistorySyncStates(kHistorySyncNone);
    }
    UpdateTickButtons();
    UpdateEmptyNote();
}

void MCHistoryFeature::UpdateEmptyNote() {
    if (!host_) return;
    const bool empty = list_ && list_->GetCount() == 0;
    if (ZRControl* note = host_->FindControlByName(L"historyempty")) {
        note->SetVisible(empty);
    }
}

void MCHistoryFeature::UpdateTickButtons() {
    if (!host_) return;
    const bool ticked = list_ && list_->CountChecked() > 0;
    if (ZRControl* remove = host_->FindControlById(kIdHistoryDelete)) {
        remove->SetEnabled(ticked);
    }
    if (ZRControl* sync = host_->FindControlById(kIdHistorySync)) {
        sync->SetEnabled(ticked && sync_.User().IsLogin());
    }
    // Set by the page, not by the user: the change ticks or unticks no row.
    if (auto* all = host_->FindControl<ZROption>(L"historyall")) {
        settingTicks_ = true;
        all->Selected(list_ && list_->AllShownChecked());
        settingTicks_ = false;
    }
}

void MCHistoryFeature::ClearHistory() {
    if (!host_) return;
    const HWindow owner = host_->Handle();
    const bool cleared = actions_->ClearHistory([owner] {
        return ShowMessageBox(owner, std::wstring(), L"你确定要清除所有的阅读记录吗？");
    });
    if (!cleared) return;
    // The recent-reading strip shows the same books.
    platform::PostMessage(owner, kMsgReloadHistory, 0, 0);
    UpdateTickButtons();
    UpdateEmptyNote();
}

void MCHistoryFeature::SetVisible(int id, bool visible) {
    if (ZRControl* control = host_->FindControlById(id)) {
        control->SetVisible(visible);
    }
}

void MCHistoryFeature::ClearHistoryFilter() {
    // Also signed out: a look-up shown is always ended by its button.
    if (!host_) return;
    if (ZRControl* edit = host_->FindControlById(kIdHistoryFilter)) {
        edit->SetText(std::wstring());
    }
    if (list_) list_->ApplyFilter(std::wstring());
    SetVisible(kIdHistoryClear, true);
    SetVisible(kIdHistoryClearFilter, false);
    UpdateFilterHint();
    UpdateTickButtons();
}

void MCHistoryFeature::UpdateFilterHint() {
    ZRControl* hint = host_->FindControlByName(L"historyfilterhint");
    ZRControl* edit = host_->FindControlById(kIdHistoryFilter);
    if (hint && edit) hint->SetVisible(edit->GetText().empty());
}

void MCHistoryFeature::ApplyHistoryFilter() {
    if (!host_ || !sync_.User().IsLogin()) return;
    ZRControl* edit = host_->FindControlById(kIdHistoryFilter);
    if (!edit) return;
    // As the shelf's look-up: a blank text changes nothing.
    const std::wstring text = TrimShelfText(edit->GetText());
    if (text.empty()) return;
    if (list_) list_->ApplyFilter(text);
    SetVisible(kIdHistoryClear, false);
    SetVisible(kIdHistoryClearFilter, true);
    UpdateTickButtons();
}

void MCHistoryFeature::OnNotify(ZRNotifyMsg& msg) {
    if (!msg.sender) return;
    if (msg.type == UINOTIFY_SELECTCHANGED && msg.sender->GetUserData() == L"HistoryAll") {
        if (settingTicks_) return;
        auto* all = msg.sender->As<ZROption>();
        if (all && list_) {
            // The buttons and the box follow once, after the last row.
            settingTicks_ = true;
            list_->CheckAll(all->IsSelected());
            settingTicks_ = false;
        }
        UpdateTickButtons();
        return;
    }
    if (msg.type == UINOTIFY_SELECTCHANGED && msg.sender->GetUserData() == L"HistoryList") {
        if (!settingTicks_) UpdateTickButtons();
        return;
    }
    if (msg.sender->GetId() == kIdHistoryFilter) {
        if (msg.type == UINOTIFY_RETURN) ApplyHistoryFilter();
        if (msg.type == UINOTIFY_TEXTCHANGED || msg.type == UINOTIFY_KILLFOCUS) UpdateFilterHint();
        return;
    }
    auto* row = msg.sender->As<MCHistoryListItem>();
    if (!row) return;
    if (msg.type == kNotifyHistoryRemove) {
        actions_->RemoveHistoryItem(row);
        UpdateTickButtons();
        UpdateEmptyNote();
    } else if (msg.type == kNotifyHistoryResync) {
        actions_->ResyncHistoryItem(row);
    }
}

}  // namespace Korvane
