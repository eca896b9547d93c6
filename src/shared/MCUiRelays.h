// The road from the site engine's threads to windows. The engine calls its
// listeners on request and worker threads, often under its own locks, where
// no window may be touched. A relay is the listener the engine gets: each
// call copies its arguments and queues the same call to the window's own
// listener on the UI thread (ZRUiLink), then returns at once; it never waits
// for the UI thread. Calls arrive in the order the engine made them, also
// those the engine makes on the UI thread itself.
//
// A window implements the engine's listener interface as usual and hands the
// engine its relay instead of itself:
//
//     class MyWnd : public ZRWindowImplBase, public IStoryConcern {
//         MCStoryConcernRelay concernRelay_{this};  // before the engine
//         std::unique_ptr<ZRStoryConcern> checker_;
//         ...  checker_->SetListener(&concernRelay_);
//     };
//
// When the window object goes, its relay cuts the link and calls still
// queued are dropped. Stopping the engine (Cancel, a new Check, deleting it)
// does not drop calls it queued before: they still arrive. The engine may
// call the relay until the engine object is gone or has its listener
// cleared, so the relay must outlive it (declare it before the engine
// member). Pointer arguments (book, checker, downloader) arrive as they were
// sent: by then the object may have been deleted, so the window compares
// them with what it owns before using them.
#pragma once

#include <cstdint>
#include <string>

#include "export/ZRExportEPUB.h"
#include "export/ZRExportText.h"
#include "sites/MCBook.h"
#include "sites/MCBookDLMgr.h"
#include "sites/MCSearchStoryManager.h"
#include "sites/ZRStoryConcern.h"
#include "sites/ZRStoryDownLoad.h"
#include "sites/ZRStoryReader.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

class MCBookRelay : public IBook {
public:
    explicit MCBookRelay(IBook* window) : link_(window) {}

    void OnScore(MCBook* book, bool value) override;
    void OnInfo(MCBook* book, bool failed) override;
    void OnCover(MCBook* book, bool ok) override;
    void OnChapterList(MCBook* book, MCChapterListOutcome outcome) override;
    void OnChaptersDone(MCBook* book, bool failed) override;
    void OnChapterProgress(MCBook* book, int32_t index, int32_t count) override;

private:
    ZRUiLink<IBook> link_;
};

class MCBookDLMgrRelay : public IBookDLMgr {
public:
    explicit MCBookDLMgrRelay(IBookDLMgr* window) : link_(window) {}

    void OnDownloadStarted(const std::wstring& siteId, const std::wstring& storyId) override;
    void OnDownloadQueued(const std::wstring& siteId, const std::wstring& storyId) override;
    void OnDownloadFinished(MCBook* book, const std::wstring& siteId,
                            const std::wstring& storyId) override;
    void OnDownloadFailed(const std::wstring& siteId, const std::wstring& storyId) override;
    void OnDownloadProgress(const std::wstring& siteId, const std::wstring& storyId,
                            float percent) override;

private:
    ZRUiLink<IBookDLMgr> link_;
};

class MCSearchStoryManagerRelay : public ISearchStoryManager {
public:
    explicit MCSearchStoryManagerRelay(ISearchStoryManager* window) : link_(window) {}

    void OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                        const std::wstring& siteName, const std::wstring& bookName,
                        const std::wstring& author, const std::wstring& lastChapter) override;
    void OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) override;
    void OnSearchFinished() override;
    // UI thread: calls of the search queued so far are dropped.
    void DropQueued() { link_.DropQueued(); }

private:
    ZRUiLink<ISearchStoryManager> link_;
};

class MCStoryConcernRelay : public IStoryConcern {
public:
    explicit MCStoryConcernRelay(IStoryConcern* window) : link_(window) {}

    void OnBookUpdated(ZRStoryConcern* checker, const std::wstring& siteId,
                       const std::wstring& bookId) override;
    void OnCheckFinished(ZRStoryConcern* checker) override;

private:
    ZRUiLink<IStoryConcern> link_;
};

class MCStoryDownLoadRelay : public IStoryDownLoad {
public:
    explicit MCStoryDownLoadRelay(IStoryDownLoad* window) : link_(window) {}

    void OnDownloadProgress(ZRStoryDownLoad* downloader, const std::wstring& siteId,
                            const std::wstring& bookId, int32_t done, int32_t total,
                            const std::wstring& text) override;
    void OnDownloadFinished(ZRStoryDownLoad* downloader, const std::wstring& text) override;
    void OnSaveProgress(int32_t done, int32_t total) override;

private:
    ZRUiLink<IStoryDownLoad> link_;
};

// The exporters' progress, reported on the export thread.
class MCExportTextRelay : public IExportText {
public:
    explicit MCExportTextRelay(IExportText* window) : link_(window) {}

    void OnExportProgress(ZRExportText* exporter, int done, int total,
                          const std::wstring& chapterName) override;

private:
    ZRUiLink<IExportText> link_;
};

class MCExportEPUBRelay : public IExportEPUB {
public:
    explicit MCExportEPUBRelay(IExportEPUB* window) : link_(window) {}

    void OnExportProgress(ZRExportEPUB* exporter, int done, int total,
                          const std::wstring& chapterName) override;

private:
    ZRUiLink<IExportEPUB> link_;
};

// A chapter fetcher's owner on the UI thread. The relay ends the fetcher's
// chain after each page (GetNextChapterUrl answers empty at once): the
// owner decides on the UI thread what the stored page means, and starts
// the next fetch itself when it wants one.
class MCStoryReaderRelay : public IStoryReader {
public:
    explicit MCStoryReaderRelay(IStoryReader* window) : link_(window) {}

    void OnStoryFailed(const std::wstring& siteId, const std::wstring& bookId,
                       bool reserved) override;
    std::wstring GetNextChapterUrl(ZRStoryReader* reader, const std::wstring& pagePath) override;
    void OnChainEnded() override;
    // UI thread: calls of the fetches retired so far are dropped.
    void DropQueued() { link_.DropQueued(); }

private:
    ZRUiLink<IStoryReader> link_;
};

}  // namespace Korvane
