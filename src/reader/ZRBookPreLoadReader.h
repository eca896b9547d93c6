// Fetches the chapters that follow the one being read into the chapter
// cache. Each Start for a new book has the preloader's worker find the first
// chapter (from the current one on) without a complete cache page and start
// its download; the following missing chapters are then chained on the same
// request, one after another, to the end of the list. Chapters that another
// owner (the reading view) is downloading are skipped.
//
// The scans for missing chapters test each cache page by its first bytes and
// run without the preloader's lock, which is held only to read the book's
// state and to claim a chapter. Start only hands the book to the worker: the
// UI thread never waits for a scan or a download.
//
// Start and the destructor run on the UI thread; the scans on the worker;
// GetNextChapterUrl on the fetcher's request thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ZRLock.h"
#include "database/MCBookRecords.h"
#include "sites/ZRStoryReader.h"

namespace Korvane {

class ZRBookPreLoadReader : public IStoryReader {
public:
    ZRBookPreLoadReader();
    // Stops the worker and the chain, waits for both, then lets go of every
    // chapter file it held.
    ~ZRBookPreLoadReader() override;
    ZRBookPreLoadReader(const ZRBookPreLoadReader&) = delete;
    ZRBookPreLoadReader& operator=(const ZRBookPreLoadReader&) = delete;

    // Nothing for an empty book or list, or for the book already preloaded
    // (a run in which a chapter failed does not count).
    void Start(const std::wstring& siteId, const std::wstring& storyId,
               const std::wstring& chapterId, const std::vector<MCChapterRecord>& chapters);

    void OnStoryFailed(const std::wstring&, const std::wstring&, bool) override {}
    std::wstring GetNextChapterUrl(ZRStoryReader* reader, const std::wstring& pagePath) override;
    void OnChainEnded() override;

    // Stops the worker and the chain and waits for both; lets go of every
    // chapter file. The preloader can be started again afterwards.
    void Stop();

    // Whether a scan is due or running or the chain is still at work (for
    // tests and benchmarks).
    bool IsBusy();

private:
    using ChapterList = std::shared_ptr<const std::vector<MCChapterRecord>>;
    // The book as one scan sees it.
    struct Book {
        unsigned generation = 0;
        std::wstring siteId, storyId;
        ChapterList chapters;
    };

    void WorkerLoop();
    void Preload();
    // The first chapter from `from` on that needs a download here, claimed
    // (its index; -1 when none, or when the book changed or the preloader
    // stops meanwhile). Called without the lock.
    long FindAndClaimMissing(const Book& book, size_t from);
    bool Current(const Book& book);
    static std::wstring PathOf(const Book& book, size_t i);

    ZRStoryReader Reader;
    ZRLock Lock;
    unsigned NextIndex = 0;       // under Lock
    std::wstring SiteID;          // under Lock
    std::wstring StoryID;         // under Lock
    ChapterList Chapters;         // under Lock
    std::wstring claimedPath_;    // under Lock
    bool chapterFailed_ = false;  // under Lock: a chapter of this run failed
    // Changes with every Start and Stop: a scan of an older book ends.
    std::atomic<unsigned> generation_{0};
    std::atomic<bool> stopping_{false};

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool scanWanted_ = false;  // under wakeMutex_
    bool scanning_ = false;    // under wakeMutex_
    bool quit_ = false;        // under wakeMutex_
    std::thread worker_;
};

}  // namespace Korvane
