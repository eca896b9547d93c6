// The account download chain and the logout of the main window's service
// feature.
//
// After a login one request object downloads, step by step, the reading
// settings, the categories, the bookshelf and the reading history; each
// reply is merged into the database on the request's thread and returns the
// address of the next step (a step whose list is already merged is
// skipped). The categories and the history replay the queued operations of
// the signed-in user (and those made while signed out) against what the
// service holds, so that local changes made meanwhile win and reach the
// service; rows of another user stay queued for that user.
//
// The windows learn what changed only through IAccountSyncHost, called on
// the request thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"

namespace Korvane {

class MCBookDataBase;
class MCServiceReply;
class MCSyncFlags;
class MCSyncQueue;
class MCUser;

class IAccountSyncHost {
public:
    // A message for the main window: 2046 (category tabs), 2044 (bookshelf),
    // 2045 (history), 2055 (sync finished), 2053 (history reloaded and shown).
    virtual void PostToMainWindow(std::uint32_t message) = 0;
    // A message for the reader, when it runs: 2054 (reading settings), 2058
    // (the three flags in lParam).
    virtual void PostToReader(std::uint32_t message, std::uintptr_t lParam) = 0;

protected:
    ~IAccountSyncHost() = default;
};

class MCAccountSync : public IWinHttp {
public:
    // Request types of the chain's steps.
    enum Step : std::int32_t {
        kStepShelf = 4,
        kStepCategories = 5,
        kStepHistory = 6,
        kStepSettings = 9,
    };
    // Addresses one chain follows at most: settings, categories, bookshelf,
    // history. A reply past it ends the chain.
    static constexpr int kMaxSteps = 4;

    MCAccountSync(MCUser& user, MCSyncFlags& flags, MCSyncQueue& queue, MCBookDataBase& db,
                  IAccountSyncHost& host);
    // Retires a chain still running.
    ~MCAccountSync() override;
    MCAccountSync(const MCAccountSync&) = delete;
    MCAccountSync& operator=(const MCAccountSync&) = delete;

    // Starts the chain for the signed-in user unless one runs.
    void Start();
    // Retires the running chain; no reply of it follows.
    void Stop();
    bool IsRunning();

    // Logout: the chain retired, the flags cleared, what is in flight stored
    // in the queue, the account emptied, the categories, history and shelf
    // of the account cleared locally (chapter files stay), and the windows
    // told to reload.
    void Logout();

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, std::int32_t, double) override {}

private:
    std::wstring Next(MCWinHttp* request, Step step);
    std::wstring ContinueWithCategories(MCWinHttp* request);
    std::wstring ContinueWithShelf(MCWinHttp* request);
    std::wstring ContinueWithHistory(MCWinHttp* request);
    std::wstring EndChain(MCWinHttp* request);

    void OnSettings(const MCServiceReply& reply);
    // False when the chain was stopped.
    bool OnCategories(MCWinHttp* request, const MCServiceReply& reply);
    bool OnShelf(MCWinHttp* request, const MCServiceReply& reply);
    bool OnHistory(MCWinHttp* request, const MCServiceReply& reply);
    bool ReplayCategories(MCWinHttp* request, std::vector<MCCategoryRecord>& service);
    bool ReplayBooks(MCWinHttp* request, std::vector<MCBookRecord>& history);
    // A history clear queued before the merge, over the merged list: books
    // only in the history leave it, shelf books stay with their history mark
    // cleared; each as its own operation.
    void ClearMergedHistory(std::vector<MCBookRecord>& history);
    void CleanUpLocal(const std::vector<MCBookRecord>& history);
    // A queued row that this user may replay: made for them or signed out.
    bool OwnsRow(const std::wstring& rowUser) const;

    MCUser& user_;
    MCSyncFlags& flags_;
    MCSyncQueue& queue_;
    MCBookDataBase& db_;
    IAccountSyncHost& host_;

    ZRLock lock_;  // the request
    MCWinHttp* request_ = nullptr;
    int steps_ = 0;           // addresses the running chain has fetched
    std::wstring chainUser_;  // the user the running chain is for
};

}  // namespace Korvane
