// Keeps the chapters of every shelf book downloaded: one book object per
// shelf book that is not done yet, at most three downloading at a time, the
// others queued; each book's outcome is stored in column DownState.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/ZRLock.h"
#include "database/MCBookRecords.h"
#include "sites/MCBook.h"

namespace Korvane {

enum MCDownState : int32_t {
    kDownNone = 0,
    kDownDone = 1,
    kDownFailed = 2,
    kDownRunning = 3,
    kDownWaiting = 4,
};

// Listener (the main window). Called on the UI thread from UpdateBooks and on
// request threads: it may only post messages or set fields.
class IBookDLMgr {
public:
    virtual void OnDownloadStarted(const std::wstring& siteId, const std::wstring& storyId) = 0;
    virtual void OnDownloadQueued(const std::wstring& siteId, const std::wstring& storyId) = 0;
    virtual void OnDownloadFinished(MCBook* book, const std::wstring& siteId,
                                    const std::wstring& storyId) = 0;
    virtual void OnDownloadFailed(const std::wstring& siteId, const std::wstring& storyId) = 0;
    virtual void OnDownloadProgress(const std::wstring& siteId, const std::wstring& storyId,
                                    float percent) = 0;

protected:
    ~IBookDLMgr() = default;
};

class MCBookDLMgr : public IBook {
public:
    static constexpr int32_t kMaxRunning = 3;

    explicit MCBookDLMgr(IBookDLMgr* listener);
    virtual ~MCBookDLMgr();
    MCBookDLMgr(const MCBookDLMgr&) = delete;
    MCBookDLMgr& operator=(const MCBookDLMgr&) = delete;

    // Aligns the managed books with the shelf (UI thread).
    void UpdateBooks(const std::vector<MCShelfBookRecord>& shelf);
    bool IsDownloading();

    void OnScore(MCBook*, bool) override {}
    void OnInfo(MCBook* book, bool failed) override;
    void OnCover(MCBook*, bool) override {}
    void OnChapterList(MCBook* book, MCChapterListOutcome outcome) override;
    void OnChaptersDone(MCBook* book, bool failed) override;
    void OnChapterProgress(MCBook* book, int32_t index, int32_t count) override;

    size_t BookCount();
    int32_t RunningCount();

private:
    // With the lock held.
    void AddBook(const MCShelfBookRecord& record);
    bool StartBook(MCBook* book);
    void Refill();
    // A book left state 3: stores and reports the new state, frees its slot.
    void EndBook(MCBook* book, int32_t state);

    ZRLock lock_;
    std::vector<MCBook*> books_;
    int32_t running_ = 0;
    std::atomic<IBookDLMgr*> listener_;
};

}  // namespace Korvane
