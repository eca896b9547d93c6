// What the reading view shows and how: the book and its chapters, the
// chapter on screen, the modes its owner writes and the page's scroll place.
// It reads and stores nothing itself; the view fills it. UI thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "database/MCBookRecords.h"
#include "reader/view/ReadingPositionQueue.h"

namespace Korvane {

class ReadingViewState {
public:
    // ---- the book shown
    const std::wstring& SiteId() const { return siteId_; }
    const std::wstring& StoryId() const { return storyId_; }
    void SetBookIds(const std::wstring& siteId, const std::wstring& storyId);
    // The book's site as the database names it.
    const std::wstring& SiteName() const { return bookSiteName_; }
    void SetSiteName(const std::wstring& name) { bookSiteName_ = name; }
    // Name and author of the book, written by the view's owner.
    const std::wstring& StoryName() const { return storyName_; }
    const std::wstring& StoryAuthor() const { return storyAuthor_; }
    void SetStoryTexts(const std::wstring& name, const std::wstring& author);
    // The open book's chapters, in database order.
    const std::vector<MCChapterRecord>& Chapters() const { return chapters_; }
    void SetChapters(std::vector<MCChapterRecord> chapters) { chapters_ = std::move(chapters); }

    // ---- the chapter shown
    const std::wstring& ChapterId() const { return chapterId_; }
    void SetChapterId(const std::wstring& chapterId) { chapterId_ = chapterId; }
    const std::wstring& ChapterTitle() const { return ChapterName; }
    void SetChapterTitle(const std::wstring& name) { ChapterName = name; }
    // The chapter's web address as the fetcher gives it.
    const std::wstring& ChapterUrl() const { return chapterUrl_; }
    void SetChapterUrl(const std::wstring& url) { chapterUrl_ = url; }
    // The chapter `offset` places from the current one in the book's list;
    // null when the current chapter is not in it or the list ends first.
    const MCChapterRecord* ChapterBeside(int offset) const;
    // Every chapter opened, in order, repeats kept.
    const std::vector<std::wstring>& OpenedChapterIds() const { return openedChapterIds_; }
    void AddOpenedChapterId(const std::wstring& chapterId);
    // The chapter last read, from the history.
    void SetReadChapterId(const std::wstring& chapterId) { ReadChapterID = chapterId; }
    // The chapter last read when it is one of the book's chapters (a list
    // not fetched yet cannot tell); empty otherwise.
    std::wstring StoredChapter() const;
    // The chapter on screen as a reading position, with the scroll place.
    ReadingPosition CurrentPosition(bool markRead) const;

    // ---- modes
    // A local text file is shown instead of a book.
    bool LocalFileMode() const { return localFileMode_; }
    void SetLocalFileMode(bool on) { localFileMode_ = on; }
    // The contents are shown.
    bool ListMode() const { return listMode_; }
    void SetListMode(bool list) { listMode_ = list; }
    // A chapter opened takes a complete cached page instead of downloading.
    bool PreferCache() const { return preferCache_; }
    void SetPreferCache(bool prefer) { preferCache_ = prefer; }
    // The chapter page shows the loading message.
    bool LoadingShown() const { return loadingShown_; }
    void SetLoadingShown(bool shown) { loadingShown_ = shown; }

    // ---- the page's scroll place, in pixels (never negative)
    int HScrollPos() const { return HScroll; }
    int VScrollPos() const { return VScroll; }
    void SetScroll(int h, int v);
    void SetVScroll(int pixels);
    // The stored place is restored when the next page is ready.
    bool RestoringScroll() const { return restoreScroll_; }
    void SetRestoreScroll(bool restore) { restoreScroll_ = restore; }

private:
    std::vector<MCChapterRecord> chapters_;
    std::vector<std::wstring> openedChapterIds_;
    std::wstring bookSiteName_;
    std::wstring siteId_, storyId_;
    std::wstring storyName_, storyAuthor_;
    std::wstring chapterId_;
    std::wstring chapterUrl_;
    std::wstring ChapterName;
    std::wstring ReadChapterID;
    int HScroll = 0;
    int VScroll = 0;
    bool localFileMode_ = false;
    bool restoreScroll_ = false;
    bool preferCache_ = false;
    bool loadingShown_ = false;
    bool listMode_ = false;
};

}  // namespace Korvane
