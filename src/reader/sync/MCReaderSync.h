// The reader's own changes for the web service: reading-history changes of
// the reading view, shelf and category changes of the add-to-shelf dialog
// and reading settings of the style controls. A signed-in user's change is
// sent at once on the reader's one request (each reply starts the next
// change); a change that may not be sent yet, or whose request fails or is
// refused, waits in the sync queue tables (SyncBook, SyncCategory) for the
// main program. Settings uploads that fail are dropped.
//
// A change that is sent is written into its queue table first, marked with
// the database's sender name as on its way, and leaves the table only when
// the service acknowledges it; a failure takes the mark off. When the reader
// is killed meanwhile, the main program's next merge finds the row of a
// sender that is gone and sends it (the service keeps one state per record,
// so a change it already took changes nothing).
//
// Every change carries the id of the user it was made for, taken when it
// was made: a reply that arrives after a logout stores it for that user,
// never for another.
//
// Threads: the builders run on the UI thread, OnHttpComplete on the
// request's thread; the queue and the request are guarded by the object's
// own lock, which is never held while the request is stopped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"
#include "shared/link/MCLinkNames.h"

namespace Korvane {

class MCBookDataBase;

// One change on its way to the service.
struct ReaderSyncRequest {
    std::wstring Kind;      // "AddHistory", "AddBookShelf", "AddCategory", ...
    std::wstring Url;       // the request's address ("address|body" for a POST)
    std::wstring RecordID;  // the book's previous record identifier
    MCBookRecord Book;
    std::wstring CategoryName, CategoryID;
    int CategoryIndex = 0;
    std::wstring UserID;  // the user the change belongs to
    int RowID = 0;        // its queue row while on its way; 0: none (settings)
};

// What the reader tells the main program about its changes; called on the
// UI thread or on the request's thread.
class IReaderSyncHost {
public:
    // A change of a signed-in user waits for the main program (2057).
    virtual void OnChangeQueued() = 0;
    // A history record was sent, went to the queue tables or was confirmed
    // (2026 through the ring).
    virtual void OnHistoryState(HistorySyncKind kind, const std::wstring& recordId) = 0;

protected:
    ~IReaderSyncHost() = default;
};

class MCReaderSync : public IWinHttp {
public:
    // The request type of the reader's service requests.
    static constexpr std::int32_t kRequestType = 1;

    // How long going away waits for the changes on their way to be answered.
    static constexpr std::chrono::milliseconds kCloseWait{3000};

    MCReaderSync(MCBookDataBase& db, IReaderSyncHost& host,
                 std::chrono::milliseconds closeWait = kCloseWait);
    // Gives the changes on their way up to closeWait to be answered (a
    // change the service took usually is, within a moment), then stops the
    // request. Changes still unanswered, the one on its way included, go to
    // the queue tables for the main program (reported as queued, then
    // OnChangeQueued once); a settings upload is dropped.
    ~MCReaderSync() override;
    MCReaderSync(const MCReaderSync&) = delete;
    MCReaderSync& operator=(const MCReaderSync&) = delete;

    // A history change of the book (site, story); `allowed`: the main
    // program has merged the user's history, so changes may be sent.
    void SyncHistory(const MCUserRecord& user, bool allowed, const std::wstring& kind,
                     const std::wstring& recordId, const std::wstring& siteId,
                     const std::wstring& storyId);
    // A shelf change of the book; a book without a name is not sent.
    void SyncShelf(const MCUserRecord& user, const std::wstring& kind, const std::wstring& recordId,
                   const std::wstring& siteId, const std::wstring& storyId);
    // "AddCategory" or "DelCategory" of a category by its name.
    void SyncCategory(const MCUserRecord& user, bool allowed, const std::wstring& kind,
                      const std::wstring& categoryName);
    // The stored reading settings, for a signed-in user only.
    void UploadSettings(const MCUserRecord& user);

    // Changes not answered yet, oldest first.
    std::vector<ReaderSyncRequest> Queued();
    // The request is on its way through the queue.
    bool IsSending();

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, std::int32_t, double) override {}

private:
    void Enqueue(ReaderSyncRequest request);
    // Starts the request on the oldest change unless it carries the queue.
    void SendNext();
    // Writes the change's queue row, marked as on its way (not settings).
    void WriteAhead(ReaderSyncRequest& request);
    // Leaves a change the service did not take in the queue tables; false
    // for one that is not kept (settings).
    bool StoreForLater(const ReaderSyncRequest& request);

    MCBookDataBase& db_;
    IReaderSyncHost& host_;
    const std::chrono::milliseconds closeWait_;
    std::mutex lock_;                  // everything below
    std::condition_variable settled_;  // carrying_ went false
    std::vector<ReaderSyncRequest> queue_;
    MCWinHttp* pending_ = nullptr;
    bool carrying_ = false;  // the request is on its way through the queue
};

// A user id and a login key are both stored.
bool IsSignedIn(const MCUserRecord& user);

}  // namespace Korvane
