// The main window's user and sync feature: the account record, the sync
// queue, the account download chain and the service's book lists, with
// their windows' side: what the chain and the lists tell the main window
// (carried to the UI thread on the feature's link) and the reader, the
// reader's requests (2051 reload the user, 2057 a change was queued, 2059
// the sync flags), the login's chain and the logout, and the close step that
// stores what is still in flight.
//
// The shelf and the category actions mirror their changes through Queue()
// (SyncBook, SyncCategory); the history page through the same queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MCMainFeature.h"
#include "app/sync/MCAccountSync.h"
#include "platform/gui/Window.h"
#include "service/IUser.h"
#include "service/MCBookLists.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

class MCUser;
class MCFeatureHost;

class MCSyncFeature : public MCMainFeature,
                      public IUser,
                      public ISyncQueueHost,
                      public IAccountSyncHost,
                      public IBookListSink {
public:
    MCSyncFeature();
    ~MCSyncFeature() override;

    void Attach(MCFeatureHost& host) override;

    MCUser& User() { return user_; }
    MCSyncQueue& Queue() { return *queue_; }
    MCSyncFlags& Flags() { return flags_; }
    MCAccountSync& Chain() { return *chain_; }
    MCBookLists& BookLists() { return *bookLists_; }

    // The user menu's logout: the account's lists are cleared locally and
    // the windows reload.
    void Logout();

    // Take the service's lists on the UI thread as each reply brings them:
    // the hot books, the books related to a chosen one, the keyword
    // suggestions. Empty to stop; an owner clears its sink before it goes.
    // UI thread.
    using HotBooksSink = std::function<void(std::vector<MCHotBook> books)>;
    using RelatedBooksSink = std::function<void(std::vector<std::wstring> titles)>;
    using SuggestionSink = std::function<void(std::vector<MCKeywordSuggestion> suggestions)>;
    void SetHotBooksSink(HotBooksSink sink) { hotBooksSink_ = std::move(sink); }
    void SetRelatedBooksSink(RelatedBooksSink sink) { relatedBooksSink_ = std::move(sink); }
    void SetSuggestionSink(SuggestionSink sink) { suggestionSink_ = std::move(sink); }

    // The flags the reader's 2059 is answered with (2058): those last sent
    // to the reader, none after a logout.
    std::uintptr_t AnsweredSyncFlags() const { return answeredFlags_; }

    // IUser
    void OnUserChanged() override {}
    void OnUserLoggedIn() override;
    // ISyncQueueHost
    void OnHistoryRecordSync(HistoryReport report, const std::wstring& recordId) override;
    void RestartAccountChain() override;
    // IAccountSyncHost
    void PostToMainWindow(std::uint32_t message) override;
    void PostToReader(std::uint32_t message, std::uintptr_t lParam) override;
    // IBookListSink
    void OnHotBooks(std::vector<MCHotBook> books) override;
    void OnRelatedBooks(std::vector<std::wstring> titles) override;
    void OnKeywordSuggestions(std::vector<MCKeywordSuggestion> suggestions) override;

    // How long the hidden window waits at close for the sync changes on
    // their way to be answered.
    static constexpr std::uint32_t kCloseWaitMs = 3000;

private:
    void End();

    MCFeatureHost* host_ = nullptr;
    MCUser& user_;
    MCSyncFlags flags_;
    std::unique_ptr<MCSyncQueue> queue_;
    std::unique_ptr<MCAccountSync> chain_;
    std::unique_ptr<MCBookLists> bookLists_;
    bool ended_ = false;
    std::uintptr_t answeredFlags_ = 0;  // UI thread
    // UI thread.
    HotBooksSink hotBooksSink_;
    RelatedBooksSink relatedBooksSink_;
    SuggestionSink suggestionSink_;

    ZRUiLink<MCSyncFeature> ui_{this};
};

}  // namespace Korvane
