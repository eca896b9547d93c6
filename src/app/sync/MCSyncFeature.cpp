#include "app/sync/MCSyncFeature.h"

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/MCMessages.h"
#include "base/ZRSingleton.h"
#include "database/MCBookDataBase.h"
#include "service/MCUser.h"
#include "shared/link/MCLink.h"

namespace Korvane {

MCSyncFeature::MCSyncFeature() : user_(ZRSingleton<MCUser>::Instance()) {
    MCBookDataBase& db = MCBookDataBase::Instance();
    queue_ = std::make_unique<MCSyncQueue>(user_, flags_, db, *this);
    chain_ = std::make_unique<MCAccountSync>(user_, flags_, *queue_, db, *this);
    bookLists_ = std::make_unique<MCBookLists>(*this);
}

MCSyncFeature::~MCSyncFeature() {
    End();
}

void MCSyncFeature::End() {
    if (ended_) return;
    ended_ = true;
    user_.SetObserver(nullptr);
    bookLists_.reset();
    chain_->Stop();
    queue_->StoreUnsent();
    host_ = nullptr;
    hotBooksSink_ = nullptr;
    relatedBooksSink_ = nullptr;
    suggestionSink_ = nullptr;
}

void MCSyncFeature::Attach(MCFeatureHost& host) {
    host_ = &host;
    user_.SetObserver(this);
    host.OnStep(MCMainStep::LayoutReady, [this] {
        user_.Load();
        bookLists_->RequestBookRelations(std::wstring());
    });
    host.OnMessage(kMsgReloadUser, [this](platform::WParam, platform::LParam) {
        user_.Load();
        return std::optional<platform::LResult>(0);
    });
    // The reader queued a change for a signed-in user: the chain merges it.
    host.OnMessage(kMsgUserInfoChanged, [this](platform::WParam, platform::LParam) {
        RestartAccountChain();
        return std::optional<platform::LResult>(0);
    });
    host.OnMessage(kMsgAskSyncFlags, [this](platform::WParam, platform::LParam) {
        PostToProgramWindow(kReaderWindowClass, kMsgSyncFlags, 0,
                            static_cast<platform::LParam>(answeredFlags_));
        return std::optional<platform::LResult>(0);
    });
    // Closing: what was sent gets a moment to be answered (the window is
    // hidden by now); what is still unanswered afterwards is queued by End.
    host.OnStep(MCMainStep::Hidden, [this] { queue_->WaitSettled(kCloseWaitMs); });
    host.OnStep(MCMainStep::RequestsEnded, [this] { End(); });
}

void MCSyncFeature::Logout() {
    chain_->Logout();
    answeredFlags_ = 0;
    PostToProgramWindow(kReaderWindowClass, kMsgUserSignedOut);
}

void MCSyncFeature::OnUserLoggedIn() {
    RestartAccountChain();
    PostToProgramWindow(kReaderWindowClass, kMsgReloadUser);
}

void MCSyncFeature::RestartAccountChain() {
    if (!ended_) chain_->Start();
}

void MCSyncFeature::OnHistoryRecordSync(HistoryReport report, const std::wstring& recordId) {
    ui_.Post([kind = static_cast<HistorySyncKind>(report), recordId](MCSyncFeature& sync) {
        if (sync.host_) sync.host_->TakeHistorySyncState(kind, recordId);
    });
}

void MCSyncFeature::PostToMainWindow(std::uint32_t message) {
    // The window takes the step as it takes the reader's messages of the
    // same numbers.
    ui_.Post([message](MCSyncFeature& sync) {
        if (sync.host_) platform::SendMessage(sync.host_->Handle(), message, 0, 0);
    });
}

void MCSyncFeature::PostToReader(std::uint32_t message, std::uintptr_t lParam) {
    if (message == kMsgSyncFlags) {
        // The reader's question (2059) is answered with these.
        ui_.Post([lParam](MCSyncFeature& sync) { sync.answeredFlags_ = lParam; });
    }
    PostToProgramWindow(kReaderWindowClass, message, 0, static_cast<platform::LParam>(lParam));
}

void MCSyncFeature::OnHotBooks(std::vector<MCHotBook> books) {
    ui_.Post([books = std::move(books)](MCSyncFeature& sync) mutable {
        if (sync.hotBooksSink_) sync.hotBooksSink_(std::move(books));
    });
}

void MCSyncFeature::OnRelatedBooks(std::vector<std::wstring> titles) {
    ui_.Post([titles = std::move(titles)](MCSyncFeature& sync) mutable {
        if (sync.relatedBooksSink_) sync.relatedBooksSink_(std::move(titles));
    });
}

void MCSyncFeature::OnKeywordSuggestions(std::vector<MCKeywordSuggestion> suggestions) {
    ui_.Post([suggestions = std::move(suggestions)](MCSyncFeature& sync) mutable {
        if (sync.suggestionSink_) sync.suggestionSink_(std::move(suggestions));
    });
}

}  // namespace Korvane
