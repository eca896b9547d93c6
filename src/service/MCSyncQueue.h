// The sync queue: every change of a signed-in user's categories, reading
// history and bookshelf becomes one operation for the web service. An
// operation is sent at once when the user is signed in and the matching
// list of the service has been merged (MCSyncFlags); otherwise it is stored
// in the queue table (SyncCategory, SyncBook) and replayed by the next
// merge of the account download chain.
//
// Sent operations wait in the in-flight list, oldest first; one request
// object carries them to the service one after another (each reply returns
// the address of the next). Each keeps its row in the queue table, marked
// with the database's sender name, until the service acknowledges it: the
// acknowledgement deletes the row, a failure or refusal takes the mark off
// (the row is queued again), and a killed program leaves its marked rows for
// the next merge, which sends them again (the service keeps one state per
// record, so an operation it already took changes nothing). StoreUnsent
// (window close, logout) stops the request before it takes the marks off.
//
// Queued operations belong to the user they were made for (column UserID;
// empty for changes made while signed out, which go to whoever signs in
// next). Nothing of one user is ever sent for another.
//
// Threads: the operations run on the UI thread or on the chain's request
// thread; the replies on the queue's request thread. The in-flight list and
// the request are guarded by SyncRequestLock, which is never held while the
// flag lock is taken.
//
// Inside a book-database transaction (MCBookTransaction) an operation writes
// its queue row in the transaction, so the row commits with the change it
// carries; joining the in-flight list, sending and telling the host wait for
// the commit (and are dropped with a rollback). SyncRequestLock is never
// taken under the transaction's hold of the database semaphore.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"
#include "service/MCSyncRequest.h"
#include "service/SyncOperations.h"

namespace Korvane {

class MCBookDataBase;
class MCSyncFlags;
class MCUser;

// What the queue tells its owner. Called on the thread of the operation or
// reply; an owner with windows posts from here.
class ISyncQueueHost {
public:
    // A reading-history record's operation (AddHistory, ModifyHistory) was
    // sent (kHistoryRecordSent), went back to the queue (kHistoryRecordQueued)
    // or was confirmed by the service (kHistoryRecordConfirmed). The values
    // are those of message 2026's wParam.
    enum HistoryReport : std::uintptr_t {
        kHistoryRecordSent = 0,
        kHistoryRecordQueued = 1,
        kHistoryRecordConfirmed = 2,
    };
    virtual void OnHistoryRecordSync(HistoryReport report, const std::wstring& recordId) = 0;
    // A change of a signed-in user was queued because its list is not merged
    // yet: start the account download chain unless one runs.
    virtual void RestartAccountChain() = 0;

protected:
    ~ISyncQueueHost() = default;
};

class MCSyncQueue : public IWinHttp {
public:
    // Replies one request carries before it stops; past it the operations
    // still in flight go back to the queue tables.
    static constexpr int kMaxFollowUps = 1000;

    MCSyncQueue(MCUser& user, MCSyncFlags& flags, MCBookDataBase& db, ISyncQueueHost& host);
    // Stops the request; what is still in flight is stored (StoreUnsent).
    ~MCSyncQueue() override;
    MCSyncQueue(const MCSyncQueue&) = delete;
    MCSyncQueue& operator=(const MCSyncQueue&) = delete;

    // Mirrors a category operation (kSyncAddCategory, kSyncDelCategory).
    // userId empty: the signed-in user; another user's id: nothing happens.
    // Signed out, an add is queued for whoever signs in, and a delete drops
    // every signed-out queued row of that category name instead.
    // queuedRow: the operation's queue row, when the merge replays one; it
    // is sent as that row instead of a new one.
    void SyncCategory(const std::wstring& userId, std::int32_t operation,
                      const MCCategoryRecord& category, int queuedRow = 0);
    // Mirrors a book operation (kSyncAddHistory ... kSyncModifyBookShelf) of
    // the book record, whose ID is its new record identifier; previousId is
    // the identifier it had before the change. False when userId names
    // another user or the record lacks SiteID, StoryID or StoryName
    // (ClrHistory needs none). Signed out: a DelHistory or DelBookShelf drops
    // the matching signed-out queued adds and changes instead of queuing.
    bool SyncBook(const std::wstring& previousId, const std::wstring& userId,
                  std::int32_t operation, const MCBookRecord& book, int queuedRow = 0);

    // Appends a copy to the in-flight list, its queue row written (or, with
    // a RowID, marked) first as on its way.
    void AddSyncRequest(const MCSyncRequest& request);
    // Starts the request on the first in-flight operation unless it already
    // carries the list.
    void SendNextSyncRequest();
    // Stops the request and puts every in-flight operation back into the
    // queue (window close, logout). The list is empty afterwards.
    void StoreUnsent();
    // Puts one operation back into the queue: its row loses the mark (or is
    // written, for one without a row).
    void Requeue(const MCSyncRequest& request);

    // ---- For the history page, under SyncRequestLock.
    // The in-flight operations, oldest first.
    std::vector<MCSyncRequest> InFlight();
    // An AddHistory or ModifyHistory of that record is in flight.
    bool IsHistoryWritePending(const std::wstring& recordId);
    // Runs `work` while holding SyncRequestLock (the list must not change
    // between what it reads and what it does).
    void WithLock(const std::function<void()>& work);
    // Removes the newest in-flight ModifyHistory whose previous and record
    // identifiers both equal recordId, and its queue row; true when one was
    // removed.
    bool DropInFlightModify(const std::wstring& recordId);

    // True while the request carries the list.
    bool IsSending();
    // Waits up to `timeoutMs` for the request to carry the whole list (each
    // operation answered, confirmed or requeued); true when it did. Called
    // before StoreUnsent at close, so that changes made just before reach the
    // service now rather than at the next start. Never call it on a thread
    // that a reply needs.
    bool WaitSettled(std::uint32_t timeoutMs);

    // Reply of one operation: confirmed or requeued, then the address of
    // the next in-flight operation.
    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, std::int32_t, double) override {}

private:
    // The address of an operation; empty for an unknown one.
    std::wstring BuildUrl(std::int32_t operation, const std::wstring& userId,
                          const MCCategoryRecord* category, const MCBookRecord* book);
    // Appends and starts; reports a history write as sent.
    void Send(MCSyncRequest request);
    // Starts the request on the first in-flight operation (SendNextSyncRequest
    // outside a transaction).
    void StartSending();
    void RestartChainAfterCommit();
    // Writes or marks the operation's queue row as on its way.
    void WriteAhead(MCSyncRequest& request);
    // Deletes the row of an acknowledged or dropped operation.
    void DeleteRow(const MCSyncRequest& request);
    // Under SyncRequestLock: carrying_ and the settled event together.
    void SetCarrying(bool carrying);

    MCUser& user_;
    MCSyncFlags& flags_;
    MCBookDataBase& db_;
    ISyncQueueHost& host_;

    ZRLock SyncRequestLock;  // everything below
    std::vector<MCSyncRequest> inFlight_;
    MCWinHttp* request_ = nullptr;
    bool carrying_ = false;  // the request is on its way through the list
    // Set while the request does not carry the list (a manual-reset event).
    ZRWaitHandle settled_ = CreateEventHandle(true, true);
    int followUps_ = 0;
};

}  // namespace Korvane
