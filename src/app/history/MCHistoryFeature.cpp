#include "app/history/MCHistoryFeature.h"

#include "app/MCFeatureHost.h"
#include "app/ZRTomelWnd.h"
#include "app/history/MCHistoryList.h"
#include "app/sync/MCSyncFeature.h"
#include "database/MCBookDataBase.h"
#include "service/MCUser.h"
#include "ui/controls/ZROption.h"

namespace Korvane {

MCHistoryFeature::MCHistoryFeature(MCSyncFeature& sync)
    : sync_(sync),
      actions_(std::make_unique<MCHistoryActions>(sync.User(), sync.Queue(), sync.Flags(),
                                                  MCBookDataBase::Instance())) {}

MCHistoryFeature::~MCHistoryFeature() = default;

void MCHistoryFeature::Attach(MCFeatureHost& host) {
    window_ = &host.Window();
    host.OnStep(MCMainStep::HistoryReload, [this] { OnReload(); });
    host.OnHistorySyncState([this](const std::wstring& recordId, int state) {
        if (list_) list_->SetSyncStateById(recordId, state);
    });
    host.OnClick(L"historydelete", [this](ZRNotifyMsg&) { actions_->DeleteCheckedHistory(); });
    host.OnClick(L"historysync", [this](ZRNotifyMsg&) { actions_->ResyncCheckedHistory(); });
    host.OnNotify([this](ZRNotifyMsg& msg) { OnNotify(msg); });
    // The workers end before the database and the window go.
    host.OnStep(MCMainStep::Closing, [this] { actions_->WaitForFolderDeletes(); });
}

void MCHistoryFeature::OnReload() {
    if (!list_ && window_) {
        list_ = window_->paintManager.FindControl<MCHistoryList>(kIdHistoryList);
        actions_->SetList(list_);
    }
    actions_->ReloadHistory();
    if (sync_.User().IsLogin()) {
        actions_->RefreshHistorySyncStates();
    } else {
        actions_->SetAllHistorySyncStates(kHistorySyncNone);
    }
}

void MCHistoryFeature::OnNotify(ZRNotifyMsg& msg) {
    if (!msg.sender) return;
    if (msg.type == UINOTIFY_SELECTCHANGED && msg.sender->GetUserData() == L"HistoryAll") {
        auto* all = msg.sender->As<ZROption>();
        if (all && list_) list_->CheckAll(all->IsSelected());
        return;
    }
    auto* row = msg.sender->As<MCHistoryListItem>();
    if (!row) return;
    if (msg.type == kNotifyHistoryRemove) {
        actions_->RemoveHistoryItem(row);
    } else if (msg.type == kNotifyHistoryResync) {
        actions_->ResyncHistoryItem(row);
    }
}

}  // namespace Korvane
