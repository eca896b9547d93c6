// The reading view when the engine's page process ends (a fault of the
// graphics driver, a process killed): the page it showed comes back, or the
// error page says why none does.
#include "reader/ReaderErrorPage.h"
#include "reader/view/ZRTomelReaderWeb.h"

namespace Korvane {

void ZRTomelReaderWeb::OnEngineEnded(platform::EngineEnd reason) {
    switch (recovery_.OnEngineEnded(reason)) {
        case ZREngineRecovery::Step::Reload:
            ReloadAfterEngineEnd();
            break;
        case ZREngineRecovery::Step::ShowError:
            ShowEngineErrorPage();
            break;
        case ZREngineRecovery::Step::Leave:
            break;
    }
}

void ZRTomelReaderWeb::ReloadAfterEngineEnd() {
    // A dialog's page, loaded by its address: that address again.
    if (NavigatedPath.empty()) {
        Reload();
        return;
    }
    // The text of a chapter or of a local file comes back at the place last
    // read from the page; the contents, a chapter's loading message and the
    // other pages come back as they load.
    const bool text = state_.LocalFileMode() ? Shows(kLocalPageName)
                                             : !state_.ChapterId().empty() && ShowsChapterPage() &&
                                                   !state_.LoadingShown();
    if (text && ShowsPageFile(NavigatedPath)) state_.SetRestoreScroll(true);
    // The contents come back in their first order: the owner's commands for
    // them start over too.
    if (state_.ListMode() && Owner) Owner->SetListMode(true);
    NavigateNow(NavigatedPath);
}

void ZRTomelReaderWeb::ShowEngineErrorPage() {
    // A dialog's page has no error page of the reader's: it stays as it is,
    // and its window closes as ever.
    if (NavigatedPath.empty()) return;
    const ReaderErrorBook book = state_.LocalFileMode()
                                     ? ReaderErrorBook{local_.Title(), L"", L"", L""}
                                     : ReaderErrorBook{state_.StoryName(), state_.StoryAuthor(),
                                                       state_.SiteId(), state_.StoryId()};
    const std::wstring path = WriteReaderErrorPage(book, ReaderErrorCause::PageNotShown);
    if (path.empty()) return;
    NavigateNow(path);
    if (Owner) Owner->EnableRefresh(true);
}

}  // namespace Korvane
