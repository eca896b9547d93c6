#include "shared/MCUiRelays.h"

namespace Korvane {

// Each lambda captures the arguments by value: the strings are copied on the
// calling thread and the references it passed are not used after return.

void MCBookRelay::OnScore(MCBook* book, bool value) {
    link_.Post([=](IBook& w) { w.OnScore(book, value); });
}
void MCBookRelay::OnInfo(MCBook* book, bool failed) {
    link_.Post([=](IBook& w) { w.OnInfo(book, failed); });
}
void MCBookRelay::OnCover(MCBook* book, bool ok) {
    link_.Post([=](IBook& w) { w.OnCover(book, ok); });
}
void MCBookRelay::OnChapterList(MCBook* book, MCChapterListOutcome outcome) {
    link_.Post([=](IBook& w) { w.OnChapterList(book, outcome); });
}
void MCBookRelay::OnChaptersDone(MCBook* book, bool failed) {
    link_.Post([=](IBook& w) { w.OnChaptersDone(book, failed); });
}
void MCBookRelay::OnChapterProgress(MCBook* book, int32_t index, int32_t count) {
    link_.Post([=](IBook& w) { w.OnChapterProgress(book, index, count); });
}

void MCBookDLMgrRelay::OnDownloadStarted(const std::wstring& siteId, const std::wstring& storyId) {
    link_.Post([=](IBookDLMgr& w) { w.OnDownloadStarted(siteId, storyId); });
}
void MCBookDLMgrRelay::OnDownloadQueued(const std::wstring& siteId, const std::wstring& storyId) {
    link_.Post([=](IBookDLMgr& w) { w.OnDownloadQueued(siteId, storyId); });
}
void MCBookDLMgrRelay::OnDownloadFinished(MCBook* book, const std::wstring& siteId,
                                          const std::wstring& storyId) {
    link_.Post([=](IBookDLMgr& w) { w.OnDownloadFinished(book, siteId, storyId); });
}
void MCBookDLMgrRelay::OnDownloadFailed(const std::wstring& siteId, const std::wstring& storyId) {
    link_.Post([=](IBookDLMgr& w) { w.OnDownloadFailed(siteId, storyId); });
}
void MCBookDLMgrRelay::OnDownloadProgress(const std::wstring& siteId, const std::wstring& storyId,
                                          float percent) {
    link_.Post([=](IBookDLMgr& w) { w.OnDownloadProgress(siteId, storyId, percent); });
}

void MCSearchStoryManagerRelay::OnSearchResult(
    const std::wstring& siteId, const std::wstring& bookId, const std::wstring& siteName,
    const std::wstring& bookName, const std::wstring& author, const std::wstring& lastChapter) {
    link_.Post([=](ISearchStoryManager& w) {
        w.OnSearchResult(siteId, bookId, siteName, bookName, author, lastChapter);
    });
}
void MCSearchStoryManagerRelay::OnSiteSearchDone(const std::wstring& siteName,
                                                 MCSiteSearchOutcome outcome) {
    link_.Post([=](ISearchStoryManager& w) { w.OnSiteSearchDone(siteName, outcome); });
}
void MCSearchStoryManagerRelay::OnSearchFinished() {
    link_.Post([](ISearchStoryManager& w) { w.OnSearchFinished(); });
}

void MCStoryConcernRelay::OnBookUpdated(ZRStoryConcern* checker, const std::wstring& siteId,
                                        const std::wstring& bookId) {
    link_.Post([=](IStoryConcern& w) { w.OnBookUpdated(checker, siteId, bookId); });
}
void MCStoryConcernRelay::OnCheckFinished(ZRStoryConcern* checker) {
    link_.Post([=](IStoryConcern& w) { w.OnCheckFinished(checker); });
}

void MCStoryDownLoadRelay::OnDownloadProgress(ZRStoryDownLoad* downloader,
                                              const std::wstring& siteId,
                                              const std::wstring& bookId, int32_t done,
                                              int32_t total, const std::wstring& text) {
    link_.Post([=](IStoryDownLoad& w) {
        w.OnDownloadProgress(downloader, siteId, bookId, done, total, text);
    });
}
void MCStoryDownLoadRelay::OnDownloadFinished(ZRStoryDownLoad* downloader,
                                              const std::wstring& text) {
    link_.Post([=](IStoryDownLoad& w) { w.OnDownloadFinished(downloader, text); });
}
void MCStoryDownLoadRelay::OnSaveProgress(int32_t done, int32_t total) {
    link_.Post([=](IStoryDownLoad& w) { w.OnSaveProgress(done, total); });
}

void MCExportTextRelay::OnExportProgress(ZRExportText* exporter, int done, int total,
                                         const std::wstring& chapterName) {
    link_.Post([=](IExportText& w) { w.OnExportProgress(exporter, done, total, chapterName); });
}
void MCExportEPUBRelay::OnExportProgress(ZRExportEPUB* exporter, int done, int total,
                                         const std::wstring& chapterName) {
    link_.Post([=](IExportEPUB& w) { w.OnExportProgress(exporter, done, total, chapterName); });
}

void MCStoryReaderRelay::OnStoryFailed(const std::wstring& siteId, const std::wstring& bookId,
                                       bool reserved) {
    link_.Post([=](IStoryReader& w) { w.OnStoryFailed(siteId, bookId, reserved); });
}
std::wstring MCStoryReaderRelay::GetNextChapterUrl(ZRStoryReader* reader,
                                                   const std::wstring& pagePath) {
    link_.Post([=](IStoryReader& w) { w.GetNextChapterUrl(reader, pagePath); });
    return {};
}
void MCStoryReaderRelay::OnChainEnded() {
    link_.Post([](IStoryReader& w) { w.OnChainEnded(); });
}

}  // namespace Korvane
