#include "reader/fetch/ChapterFetcher.h"

#include "base/Files.h"
#include "base/TemplateFill.h"
#include "reader/ChapterFileClaims.h"
#include "reader/ReaderErrorPage.h"
#include "reader/ReaderPaths.h"
#include "reader/view/ZRTomelReaderWeb.h"

namespace Korvane {

namespace {

MCChapterFileClaims& Claims() {
    return MCChapterFileClaims::Instance();
}

}  // namespace

ChapterFetcher::ChapterFetcher(ZRTomelReaderWeb& view) : view_(view) {
    reader_.SetOwner(&relay_);
}

ChapterFetcher::~ChapterFetcher() {
    CancelWaits();
    Stop();
}

void ChapterFetcher::NoteBook(ChapterFetchState::Book book) {
    state_.NoteBook(std::move(book));
}

std::wstring ChapterFetcher::StartChapterDownload(const std::wstring& siteId,
                                                  const std::wstring& storyId,
                                                  const std::wstring& chapterId,
                                                  const std::wstring& path) {
    Stop();
    if (!Claims().TryClaim(path, this)) {
        // The preloader is fetching this very chapter: its page is shown
        // when that download ends, and nothing is fetched twice.
        ITomelReaderWeb* owner = view_.GetOwner();
        Claims().WaitFor(path, this, [owner](const std::wstring& written) {
            if (owner) {
                owner->PostOpenPath(written);
                owner->EnableRefresh(true);
            }
        });
        return reader_.BuildChapterUrl(siteId, storyId, chapterId);
    }
    state_.SetClaimedPath(path);
    return reader_.DownloadChapter(siteId, storyId, chapterId, kReaderMode0);
}

void ChapterFetcher::RequestBookInfo(const std::wstring& siteId, const std::wstring& storyId) {
    Stop();
    reader_.RequestBookInfo(siteId, storyId);
}

void ChapterFetcher::Stop() {
    reader_.FinishPending();
    // What the retired fetch reported and the UI thread has not run yet is
    // not this fetch's to act on: a request given up here may still have
    // ended as failed, and that is no failure to show.
    relay_.DropQueued();
    ReleaseChapterFile();
}

void ChapterFetcher::CancelWaits() {
    Claims().CancelWaits(this);
}

void ChapterFetcher::ReleaseChapterFile() {
    const std::wstring path = state_.TakeClaimedPath();
    if (!path.empty()) Claims().Release(path, this);
}

std::wstring ChapterFetcher::GetNextChapterUrl(ZRStoryReader*, const std::wstring& pagePath) {
    ITomelReaderWeb* owner = view_.GetOwner();
    const bool list = GetExtensionOfPath(pagePath) == L".list";
    if (pagePath.empty()) {
        // The chapter could not be fetched: a chapter already in the cache
        // stays on screen (a refresh failed), otherwise the error page shows.
        const std::wstring chapterPath = state_.ClaimedPath();
        ReleaseChapterFile();
        if (!chapterPath.empty() && IsCachedPageComplete(chapterPath)) {
            if (owner) {
                owner->PostOpenPath(chapterPath);
                owner->EnableRefresh(true);
            }
        } else {
            const ChapterFetchState::Book& book = state_.NotedBook();
            PostErrorPage(book.siteId, book.storyId);
        }
        return {};
    }
    if (!list) ReleaseChapterFile();
    if (list && owner) owner->ReloadChapterList();
    if (owner) {
        if (!list || !view_.ShowsChapterPage()) owner->PostOpenPath(pagePath);
        owner->EnableRefresh(true);
    }
    return {};
}

void ChapterFetcher::OnChainEnded() {
    ReleaseChapterFile();
}

void ChapterFetcher::OnStoryFailed(const std::wstring& siteId, const std::wstring& storyId, bool) {
    const std::wstring listPath = BookListPagePath(siteId, storyId);
    if (!listPath.empty() && PathExists(listPath)) {
        if (ITomelReaderWeb* owner = view_.GetOwner()) {
            owner->ReloadChapterList();
            if (!view_.ShowsChapterPage()) owner->PostOpenPath(listPath);
            owner->EnableRefresh(true);
        }
        return;
    }
    PostErrorPage(siteId, storyId);
}

void ChapterFetcher::PostErrorPage(const std::wstring& siteId, const std::wstring& storyId) {
    const ChapterFetchState::Book& book = state_.NotedBook();
    const std::wstring path = WriteReaderErrorPage({book.name, book.author, siteId, storyId},
                                                   ReaderErrorCause::SiteFailed);
    if (path.empty()) return;
    if (ITomelReaderWeb* owner = view_.GetOwner()) {
        owner->PostOpenPath(path);
        owner->EnableRefresh(true);
    }
}

}  // namespace Korvane
