// The reading view's chapter fetch: its fetcher (ZRStoryReader), the relay
// that brings the fetcher's reports to the UI thread, and what the view keeps
// of the fetch. It downloads the chapter the view opens, or waits for the
// preloader that already fetches it, and, as the fetcher's owner, tells the
// view's owner which page to show: the page stored, the chapter list read
// again or the error page.
//
// UI thread only: the fetcher's calls come through the relay, and those of
// a fetch given up never arrive.
#pragma once

#include <string>

#include "reader/fetch/ChapterFetchState.h"
#include "shared/MCUiRelays.h"
#include "sites/ZRStoryReader.h"

namespace Korvane {

class ZRTomelReaderWeb;

class ChapterFetcher : public IStoryReader {
public:
    explicit ChapterFetcher(ZRTomelReaderWeb& view);
    ~ChapterFetcher() override;
    ChapterFetcher(const ChapterFetcher&) = delete;
    ChapterFetcher& operator=(const ChapterFetcher&) = delete;

    ZRStoryReader& Reader() { return reader_; }
    // The book fetched for, named on the error page.
    void NoteBook(ChapterFetchState::Book book);
    // Retires the fetch before: claims the chapter's file and downloads the
    // chapter into it, or, when the preloader holds the file, has its page
    // opened once the preloader is done with it. The chapter's web address.
    std::wstring StartChapterDownload(const std::wstring& siteId, const std::wstring& storyId,
                                      const std::wstring& chapterId, const std::wstring& path);
    // Asks for the book's information page (and then its chapter list),
    // retiring the fetch before.
    void RequestBookInfo(const std::wstring& siteId, const std::wstring& storyId);
    // Retires the fetcher's request and lets go of its chapter file.
    void Stop();
    // Drops the waits for the preloader's files; none of them ends after
    // this returns.
    void CancelWaits();

    // ---- the fetcher's owner (UI thread, through the relay)
    void OnStoryFailed(const std::wstring& siteId, const std::wstring& storyId, bool) override;
    std::wstring GetNextChapterUrl(ZRStoryReader* reader, const std::wstring& pagePath) override;
    void OnChainEnded() override;

private:
    void ReleaseChapterFile();
    // Writes the error page for the book and has the owner open it.
    void PostErrorPage(const std::wstring& siteId, const std::wstring& storyId);

    ZRTomelReaderWeb& view_;
    // The relay outlives the fetcher, which may call it until it is gone.
    MCStoryReaderRelay relay_{this};
    ZRStoryReader reader_;
    ChapterFetchState state_;
};

}  // namespace Korvane
