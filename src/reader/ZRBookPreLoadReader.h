// Fetches the chapters that follow the one being read into the chapter
// cache. Each Start for a new book runs a short worker that finds the first
// chapter (from the current one on) without a complete cache page and starts
// its download; the following missing chapters are then chained on the same
// request, one after another, to the end of the list. Chapters that another
// owner (the reading view) is downloading are skipped.
//
// Start and the destructor run on the UI thread; PreloadProc on the worker;
// GetNextChapterUrl on the fetcher's request thread.
#pragma once

#include <string>
#include <vector>

#include "base/ZRLock.h"
#include "base/ZRThread.h"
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

    // Whether the worker or the chain is still at work (for tests and
    // benchmarks).
    bool IsBusy();

private:
    static void PreloadProc(void* self);
    void Preload();
    // True when chapter i needs no download here: its page is complete, or
    // another owner is downloading it. Otherwise the file is claimed.
    bool SkipOrClaim(size_t i);
    std::wstring PathOf(size_t i) const;

    ZRStoryReader Reader;
    ZRHandle StopEvent;
    ZRThread* worker_ = nullptr;
    ZRLock Lock;
    unsigned NextIndex = 0;
    std::wstring SiteID;
    std::wstring StoryID;
    std::vector<MCChapterRecord> Chapters;
    std::wstring claimedPath_;    // under Lock
    bool chapterFailed_ = false;  // under Lock: a chapter of this run failed
};

}  // namespace Korvane
