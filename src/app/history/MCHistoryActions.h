// The main window's side of the reading-history page: reloading the list,
// removing rows (one, or every ticked row) with the database update, the
// synchronisation operation and the deletion of the books' cached folders
// on worker threads, re-sending the synchronisation of rows, and the sync
// state of every row from the sync queue.
//
// UI thread only, but for the folder-delete workers, which only read the
// database and delete files. The workers are kept until the page goes
// (the window's destruction), which waits for them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/history/MCHistoryItemRecord.h"

namespace Korvane {

class MCBookDataBase;
class MCBookSlug;
class MCHistoryList;
class MCHistoryListItem;
class MCSyncFlags;
class MCSyncQueue;
class MCUser;
class ZRThread;

class MCHistoryActions {
public:
    MCHistoryActions(MCUser& user, MCSyncQueue& queue, MCSyncFlags& flags, MCBookDataBase& db);
    // Waits for every folder-delete worker.
    ~MCHistoryActions();
    MCHistoryActions(const MCHistoryActions&) = delete;
    MCHistoryActions& operator=(const MCHistoryActions&) = delete;

    // The list the page shows (null: none yet).
    void SetList(MCHistoryList* list) { list_ = list; }
    // The recent-reading strip, which shows the same books (null: none).
    void SetStrip(MCBookSlug* strip) { strip_ = strip; }

    // Messages 2045 and 2053: the history from the database into the list.
    void ReloadHistory();
    // Message 2053: every row's state from the queue (all failed before the
    // service's history was merged).
    void RefreshHistorySyncStates();
    void SetAllHistorySyncStates(std::int32_t state);
    // Message 2026 of one record: 0 sent (synchronising), 1 queued (failed),
    // 2 confirmed (synchronised).
    void OnHistorySyncReport(std::uintptr_t kind, const std::wstring& recordId);

    // Notification 29 of a row.
    void RemoveHistoryItem(MCHistoryListItem* row);
    // Button 144: every ticked row.
    void DeleteCheckedHistory();
    // Button 145: every ticked row synchronised again.
    void ResyncCheckedHistory();
    // Notification 36: a failed row synchronised again.
    void ResyncHistoryItem(MCHistoryListItem* row);
    // Clears the whole history of a signed-in user once `confirm` agrees:
    // each book is taken back from the service one by one (ModifyHistory
    // with a new record identifier for a book still on the shelf, else
    // DelHistory), or, with an empty shelf, the service's history is
    // cleared in one operation. True when the history was cleared (the
    // caller reloads the recent-reading strip).
    bool ClearHistory(const std::function<bool()>& confirm);

    // Waits for the folder-delete workers started so far.
    void WaitForFolderDeletes();

    // A book's cached folder in the download folder, deleted with all it
    // holds (links are removed, never followed); only the folder named by
    // the book's key, so ids from a site cannot name another path.
    static void DeleteBookCacheFolder(const std::wstring& siteId, const std::wstring& storyId);

private:
    // Removes one book from the history in the database and tells the
    // service: ModifyHistory with a new record identifier when the book is
    // still on the shelf, else DelHistory.
    void RemoveFromHistory(const MCHistoryItemRecord& record, const std::wstring& userId);
    void StartFolderDelete(std::vector<MCHistoryItemRecord> records);
    // Sends a book's reading record again: the change still queued for it
    // when there is one (taken out of the queue), else a ModifyHistory of
    // the book row that replaces one waiting in flight. The look-up runs
    // under the queue's request lock, so a reply that puts an operation back
    // into the queue meanwhile is either seen or comes after; the sending
    // runs without it. False when the operation could not be sent.
    bool SendAgain(const MCHistoryItemRecord& record);

    MCUser& user_;
    MCSyncQueue& queue_;
    MCSyncFlags& flags_;
    MCBookDataBase& db_;
    MCHistoryList* list_ = nullptr;
    MCBookSlug* strip_ = nullptr;
    std::vector<std::unique_ptr<ZRThread>> FolderDeleteThreads;
};

}  // namespace Korvane
